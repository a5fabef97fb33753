#include "core/utils/validators.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {
QString trimmedOf(const std::optional<QString>& value)
{
    return value ? value->trimmed() : QString();
}
}

namespace Validators {

std::optional<QString> name(const std::optional<QString>& value, const QString& fieldName)
{
    const QString trimmed = trimmedOf(value);
    if (trimmed.isEmpty())
        return fieldName + QStringLiteral(" is required");
    if (trimmed.size() == 1)
        return fieldName + QStringLiteral(" must be at least 2 characters");
    return std::nullopt;
}

std::optional<QString> email(const std::optional<QString>& value)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral(R"([a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,})")));
    const QString trimmed = trimmedOf(value);
    if (trimmed.isEmpty())
        return QStringLiteral("Email is required");
    if (!pattern.match(trimmed).hasMatch())
        return QStringLiteral("Enter a valid email address");
    return std::nullopt;
}

std::optional<QString> required(const std::optional<QString>& value)
{
    if (trimmedOf(value).isEmpty())
        return QStringLiteral("Vendor name is required");
    return std::nullopt;
}

std::optional<double> readDecimal(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace Validators
