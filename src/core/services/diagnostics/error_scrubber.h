#pragma once
#include <QString>
#include <QVariantMap>

// Takes secrets out of what the error log keeps: ID and refresh tokens, "Bearer" values,
// "key=" query values, and passwords, PINs, tokens and secrets named in text or as map keys,
// each replaced by "[redacted]".
namespace ErrorScrubber {

inline constexpr auto redacted = "[redacted]";

QString scrubText(const QString& text);
// Values under secret-sounding keys are replaced whole; texts are scrubbed, nested maps and
// lists too.
QVariantMap scrubMap(const QVariantMap& map);

}
