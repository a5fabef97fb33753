/*
 * Turns queue entries into JSON text and back. Writing builds each object by hand from quoted
 * pieces, which keeps the keys in the order of the template; reading goes through Qt's parser and
 * then checks field by field. Times are read leniently, but a wrong type in another field throws,
 * and decodeList lets that end the whole read.
 */
#include "features/products/services/pending_product_image_upload.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <stdexcept>

namespace {

// QJsonDocument holds only arrays and objects, so the text is wrapped in an array for escaping and
// the brackets are cut off again: a"b becomes ["a\"b"] and then "a\"b".
QString quoted(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString optionalText(const std::optional<QString>& text)
{
    return text ? quoted(*text) : QStringLiteral("null");
}

// A missing key is refused too, since its undefined value is not a string.
QString requiredText(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isString())
        throw std::invalid_argument(std::string(key) + " is not a text");
    return value.toString();
}

std::optional<QString> nullableText(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        throw std::invalid_argument(std::string(key) + " is neither a text nor null");
    return value.toString();
}

Timestamp timeOr(const QJsonObject& json, const char* key, const Timestamp& now)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isString())
        return now;
    return Timestamp::fromIsoString(value.toString()).value_or(now);
}

}

QString PendingProductImageUpload::localTimeText(const Timestamp& moment)
{
    const qint64 micros = moment.microsecondsSinceEpoch();
    // Rounds down before 1970 as well, so that `extra` stays within 0 to 999: -1 microsecond gives
    // -1 millisecond and 999 extra, where plain division would give 0 and -1.
    const qint64 millis = micros >= 0 ? micros / 1000 : (micros - 999) / 1000;
    const qint64 extra = micros - millis * 1000;
    QString text = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Padded to three digits so they continue the milliseconds: 5 extra after ".250" gives
    // ".250005".
    if (extra != 0)
        text += QStringLiteral("%1").arg(extra, 3, 10, QLatin1Char('0'));
    return text;
}

QString PendingProductImageUpload::toJson() const
{
    // All values go into one arg() call, which fills the places in a single pass; with chained
    // calls a "%2" inside a stored text would be taken for a place.
    return QStringLiteral(R"({"id":%1,"storeId":%2,"productId":%3,"imageBase64":%4,"attempts":%5,"lastError":%6,)"
                          R"("lastAttemptAt":%7,"createdAt":%8})")
        .arg(quoted(id), quoted(storeId), optionalText(productId), quoted(imageBase64), QString::number(attempts),
             optionalText(lastError), quoted(localTimeText(lastAttemptAt)), quoted(localTimeText(createdAt)));
}

PendingProductImageUpload PendingProductImageUpload::fromJson(const QJsonObject& json, const Timestamp& now)
{
    PendingProductImageUpload entry;
    entry.id = requiredText(json, "id");
    entry.storeId = requiredText(json, "storeId");
    entry.productId = nullableText(json, "productId");
    entry.imageBase64 = requiredText(json, "imageBase64");
    const QJsonValue attempts = json.value(QLatin1String("attempts"));
    if (!attempts.isNull() && !attempts.isUndefined()) {
        if (!attempts.isDouble())
            throw std::invalid_argument("attempts is not a number");
        // toInt gives 0 for a number that is not a whole int, so 2.5 reads as 0.
        entry.attempts = attempts.toInt();
    }
    entry.lastError = nullableText(json, "lastError");
    entry.lastAttemptAt = timeOr(json, "lastAttemptAt", now);
    entry.createdAt = timeOr(json, "createdAt", now);
    return entry;
}

QString PendingProductImageUpload::encodeList(const QList<PendingProductImageUpload>& entries)
{
    QStringList objects;
    objects.reserve(entries.size());
    for (const PendingProductImageUpload& entry : entries)
        objects << entry.toJson();
    return QLatin1Char('[') + objects.join(QLatin1Char(',')) + QLatin1Char(']');
}

QList<PendingProductImageUpload> PendingProductImageUpload::decodeList(const QString& text, const Timestamp& now)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::invalid_argument(error.errorString().toStdString());
    if (!document.isArray())
        throw std::invalid_argument("the queue is not a list");
    QList<PendingProductImageUpload> entries;
    // One bad entry throws away the entries read before it; the caller gets the full list or an
    // exception.
    for (const QJsonValue& element : document.array()) {
        if (!element.isObject())
            throw std::invalid_argument("an entry is not an object");
        entries << fromJson(element.toObject(), now);
    }
    return entries;
}
