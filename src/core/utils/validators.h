#pragma once
#include <QString>

#include <optional>

// Form-field checks: nothing when the value passes, else the message to show under the field.
namespace Validators {

std::optional<QString> name(const std::optional<QString>& value, const QString& fieldName = QStringLiteral("Name"));
std::optional<QString> email(const std::optional<QString>& value);
// The vendor form's name field is its only user, hence the message.
std::optional<QString> required(const std::optional<QString>& value);

// A typed figure: a finite decimal number ("12", "-3", "0.5", ".5", "1e3"), blanks around it
// ignored; nothing for anything else (words, "NaN", "Infinity", hexadecimal, "1,000", empty).
std::optional<double> readDecimal(const QString& text);

}  // namespace Validators
