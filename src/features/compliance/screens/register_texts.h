#pragma once
#include <QString>

#include <optional>

// A typed text of a register's form, trimmed; none when blank.
std::optional<QString> registerText(const QString& text);
