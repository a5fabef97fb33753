#include "core/services/diagnostics/error_fingerprint.h"

#include "core/utils/string_hash.h"

#include <QRegularExpression>

QString errorFingerprint(const QString& message)
{
    static const QRegularExpression hexColour(QStringLiteral("#[a-fA-F0-9]+"));
    static const QRegularExpression number(QStringLiteral("[0-9]+\\.?[0-9]*"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString normalised = message;
    normalised.replace(hexColour, QStringLiteral("#XXX"));
    normalised.replace(number, QStringLiteral("N"));
    normalised.replace(space, QStringLiteral(" "));
    return QString::number(stringHash30(normalised.trimmed()), 36);
}
