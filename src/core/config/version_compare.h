#pragma once
#include <QString>

// Whether `current` is below `other`, by the first three dot-separated numbers (missing parts
// count as 0, later parts are ignored). Never true when either text holds a part that is not a
// whole number, or when `other` is empty.
bool isVersionLower(const QString& current, const QString& other);
