/*
 * Writes a prepared photo with its times and location as one JSON text and reads it back, refusing
 * whatever does not fit. The object is put together by hand, because QJsonObject sorts its keys
 * and writes whole reals without a fraction, which would change the fixed form. Reading is less
 * strict about form: key order does not matter and extra keys are ignored.
 */
#include "features/cleanliness/models/pending_capture.h"

#include "core/data/db/database_error.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>
#include <cmath>

namespace {

// A real as JSON writes it back: shortest round-trip digits, ".0" on whole numbers.
QString jsonReal(double value)
{
    // JSON has no NaN or infinity; the null written instead is not a number, so `realOf` refuses
    // it on reading.
    if (!std::isfinite(value))
        return QStringLiteral("null");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 12 becomes "12.0", while 12.5 and 1e+20 stay as they are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString jsonText(const QString& text)
{
    // QJsonDocument escapes a lone string inside an array; strip the brackets.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

[[noreturn]] void refuse(const QString& what)
{
    throw DatabaseError::state(QStringLiteral("Saved photo cannot be read: ") + what);
}

Timestamp timeOf(const QJsonObject& object, const QString& key)
{
    if (!object.value(key).isString())
        refuse(key);
    const QString text = object.value(key).toString();
    // Only times ending in "Z" are taken, so a text without a zone cannot be read as local time.
    const std::optional<Timestamp> time = text.endsWith(QLatin1Char('Z')) ? Timestamp::fromIsoString(text) : std::nullopt;
    if (!time)
        refuse(key);
    return *time;
}

double realOf(const QJsonObject& object, const QString& key)
{
    if (!object.value(key).isDouble())
        refuse(key);
    return object.value(key).toDouble();
}

}  // namespace

QString PendingCapture::imageHash() const
{
    // Hashes the raw bytes, not their base64 text.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString PendingCapture::isoTime(const Timestamp& time)
{
    const qint64 micros = time.microsecondsSinceEpoch();
    // Rounds down also before 1970, so the rest is always 0 to 999: -1 microsecond gives -1
    // millisecond and a rest of 999. Plain division would give 0 and a rest of -1.
    const qint64 millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    const int extra = int(micros - millis * 1000);
    QString text = QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Padded to three digits, so a rest of 7 after ".123" reads ".123007".
    if (extra != 0)
        text += QStringLiteral("%1").arg(extra, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

QString PendingCapture::encode() const
{
    return QStringLiteral("{\"bytes\":%1,\"capturedAt\":%2,\"locationAt\":%3,\"latitude\":%4,\"longitude\":%5,"
                          "\"accuracy\":%6}")
        .arg(jsonText(QString::fromLatin1(bytes.toBase64())), jsonText(isoTime(capturedAt)), jsonText(isoTime(locationAt)),
             jsonReal(latitude), jsonReal(longitude), jsonReal(accuracy));
}

PendingCapture PendingCapture::decode(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        refuse(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();
    if (!object.value(QStringLiteral("bytes")).isString())
        refuse(QStringLiteral("bytes"));
    // One bad character refuses the photo; the lenient decoder would skip it and return different
    // bytes.
    const auto decoded = QByteArray::fromBase64Encoding(object.value(QStringLiteral("bytes")).toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        refuse(QStringLiteral("bytes"));
    PendingCapture capture;
    capture.bytes = *decoded;
    capture.capturedAt = timeOf(object, QStringLiteral("capturedAt"));
    capture.locationAt = timeOf(object, QStringLiteral("locationAt"));
    capture.latitude = realOf(object, QStringLiteral("latitude"));
    capture.longitude = realOf(object, QStringLiteral("longitude"));
    capture.accuracy = realOf(object, QStringLiteral("accuracy"));
    return capture;
}
