/*
 * Masks secrets in free text and in nested variant data. scrubMap judges each entry by its key
 * first and hands what it does not mask to scrubValue, which recurses through maps and lists until
 * it reaches texts. Those texts go to scrubText, where a fixed list of patterns is applied in
 * order. The functions return new values and leave their input untouched.
 */
#include "core/services/diagnostics/error_scrubber.h"

#include <QRegularExpression>
#include <QVariantList>

namespace ErrorScrubber {
namespace {

QVariant scrubValue(const QVariant& value);

// Distinctive words match anywhere in the key, so "refreshToken" is caught by "token". Short words
// such as "key" must be the whole key, or "keyboard" would be masked too. The "Pin" ending is
// tested on the key's own case: "storePin" matches while "spin" does not.
bool isSecretKey(const QString& key)
{
    const QString lower = key.toLower();
    return lower.contains(QLatin1String("password")) || lower.contains(QLatin1String("passcode"))
           || lower.contains(QLatin1String("token")) || lower.contains(QLatin1String("secret"))
           || lower == QLatin1String("apikey") || lower == QLatin1String("api_key") || lower == QLatin1String("key")
           || lower == QLatin1String("authorization") || lower == QLatin1String("pin")
           || key.endsWith(QLatin1String("Pin")) || lower.endsWith(QLatin1String("_pin"));
}

QVariant scrubValue(const QVariant& value)
{
    // List elements have no key of their own, so they are judged by content alone, though a map
    // inside a list still gets its keys checked. Types without a case, such as numbers and
    // booleans, come back unchanged.
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return scrubText(value.toString());
    case QMetaType::QVariantMap:
        return scrubMap(value.toMap());
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& element : value.toList())
            list.append(scrubValue(element));
        return list;
    }
    case QMetaType::QStringList: {
        QStringList list;
        for (const QString& element : value.toStringList())
            list.append(scrubText(element));
        return list;
    }
    default:
        return value;
    }
}

}

QString scrubText(const QString& text)
{
    using Rule = std::pair<QRegularExpression, QString>;
    // Static, so the patterns are built once, on the first call. Where a rule captures a prefix,
    // "\1" puts it back and only the value is replaced: "pin": "1234" becomes "pin": "[redacted]",
    // the closing quote staying because the value stops before it.
    static const QList<Rule> rules{
        // Signed ID tokens (three base64url parts, the first a JSON header).
        {QRegularExpression(QStringLiteral("eyJ[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]*")), QString::fromLatin1(redacted)},
        // Refresh tokens of the identity service.
        {QRegularExpression(QStringLiteral("AMf-v[A-Za-z0-9_-]{10,}")), QString::fromLatin1(redacted)},
        {QRegularExpression(QStringLiteral("\\b(Bearer\\s+)[^\\s\"',;]+"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("\\1") + QString::fromLatin1(redacted)},
        {QRegularExpression(QStringLiteral("([?&;]key=)[^&\\s\"'#]+")), QStringLiteral("\\1") + QString::fromLatin1(redacted)},
        // A secret named in text: password=…, "pin": "…", refreshToken: …
        {QRegularExpression(QStringLiteral("(\\b(?:password|passwd|passcode|pin|[a-z_]*token|secret|api_?key)\\b[\"']?\\s*[:=]\\s*[\"']?)"
                                           "[^\\s\"'&,;}]+"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("\\1") + QString::fromLatin1(redacted)},
    };
    QString scrubbed = text;
    // Each rule runs on the output of the one before, so a later rule may match text already
    // masked: "token: Bearer abc" first becomes "token: Bearer [redacted]", then "token:
    // [redacted] [redacted]".
    for (const auto& [pattern, replacement] : rules)
        scrubbed.replace(pattern, replacement);
    return scrubbed;
}

QVariantMap scrubMap(const QVariantMap& map)
{
    QVariantMap scrubbed;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // An invalid or null value is not masked, so a missing secret does not look like a present
        // one in the result.
        const bool hidden = isSecretKey(it.key()) && it.value().isValid() && !it.value().isNull();
        scrubbed.insert(it.key(), hidden ? QVariant(QString::fromLatin1(redacted)) : scrubValue(it.value()));
    }
    return scrubbed;
}

}
