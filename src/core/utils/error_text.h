#pragma once
#include <QString>
#include <exception>

// The message of an error as logs and screens show it; "unknown error" for what is not an
// exception.
QString errorText(const std::exception_ptr& error);
// Its first line only, as the failure screens show it.
QString errorFirstLine(const std::exception_ptr& error);
