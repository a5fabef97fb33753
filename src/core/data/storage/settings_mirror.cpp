/*
 * Keeps a local copy of the settings, on the device or in a map during a demo, and carries values
 * to and from one settings document of the active store. Saving writes the local copy first and
 * the cloud second; setting() reads only the local copy, which loadAllSettingsFromCloud fills from
 * the cloud. Values are sorted by their kind in both directions, and maps lie on the device as
 * JSON text that setting() decodes again. The save and load coroutines hold a QPointer to the
 * context, since it may be destroyed while they wait.
 */
#include "core/data/storage/settings_mirror.h"

#include "core/async/with_timeout.h"
#include "core/data/db/values.h"
#include "core/data/storage/storage_context.h"
#include "core/platform/key_value_store.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QPointer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace std::chrono_literals;

namespace {

constexpr auto cloudLimit = 5s;

using Values::Kind;

// The kind of values of a type, by the database's own classification.
Kind kindOfType(QMetaType type)
{
    // A QVariant made from a type alone holds that type's default value, which is enough to
    // classify it, so asked types and stored values go through the same rule.
    return Values::kindOf(QVariant(type));
}

QString jsonText(const QVariantMap& map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

// A JSON text decoded as one value: objects become maps, whole numbers integers.
std::optional<QVariant> decodeJson(const QString& text)
{
    QJsonParseError error;
    // The brackets let a bare value such as 12 or true parse as an array of one element. The size
    // check turns away empty text, which gives no element, and "1,2", which gives two.
    const QJsonDocument document = QJsonDocument::fromJson(("[" + text + "]").toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    const QJsonValue value = document.array().first();
    // The text decides between integer and real, because 5 and 5.0 are the same double: "5"
    // becomes a qint64 and "5.0" a double. Reading the digits from the text also keeps integers a
    // double cannot hold, such as 9007199254740993.
    if (value.isDouble()) {
        static const QRegularExpression wholeNumber(QStringLiteral("^\\s*-?\\d+\\s*$"));
        if (wholeNumber.match(text).hasMatch())
            return QVariant::fromValue<qint64>(text.trimmed().toLongLong());
        return value.toDouble();
    }
    return value.toVariant();
}

// The value as the kind asked for, when it is of that kind.
std::optional<QVariant> asKind(const QVariant& value, QMetaType asked)
{
    const Kind askedKind = kindOfType(asked);
    // The kinds must match before any conversion, since QVariant would gladly turn the text "12"
    // into a number or true into 1. Kind::Other says too little about a value, so there only the
    // exact type will do.
    if (Values::kindOf(value) != askedKind || askedKind == Kind::Other) {
        if (value.metaType() == asked)
            return value;
        return std::nullopt;
    }
    // Values of one kind can still differ in type, so the value is converted to the exact type
    // asked for; a failed conversion counts as no value.
    QVariant converted = value;
    if (!converted.convert(asked))
        return std::nullopt;
    return converted;
}

// The settings document of the store at `basePath`.
DocumentReference settingsDocument(const StorageContext& context, const QString& basePath)
{
    const Database db = context.database();
    // The callers build the reference inside their try blocks, so a missing database ends as a
    // logged failure there.
    if (!db.isValid())
        throw std::runtime_error("No database is available.");
    return db.doc(basePath + QStringLiteral("/settings/user_settings"));
}

}

// key and value are references that are read again after the device write, so the caller must keep
// both alive until the task has finished.
QCoro::Task<> SettingsMirror::saveSetting(const QString& key, const QVariant& value)
{
    // The storage may go while a write is still under way.
    const QPointer<StorageContext> self(&m_context);
    // The demo map takes a value of any kind unchanged; only the device needs the sorting by kind.
    if (m_context.demoActive()) {
        m_demoSettings.insert(key, value);
    } else {
        switch (Values::kindOf(value)) {
        case Kind::Text:
        case Kind::Integer:
        case Kind::Boolean:
            co_await m_context.device().setValue(key, value);
            break;
        case Kind::Map:
            co_await m_context.device().setString(key, jsonText(value.toMap()));
            break;
        default:
            break;   // reals, lists and the rest are mirrored to the cloud only
        }
        // The device write may have outlasted the context, and the cloud step would use it through
        // m_context.
        if (!self)
            co_return;
    }
    co_await saveSettingToCloud(key, value);
}

QCoro::Task<> SettingsMirror::saveSettingToCloud(const QString& key, const QVariant& value)
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        co_return;
    QVariantMap field;   // (a braced map inside co_await trips g++ 12)
    field.insert(key, value);
    const QPointer<StorageContext> self(&m_context);
    try {
        // Without the merge option this set would replace the document and drop the settings
        // stored under other keys.
        co_await withTimeout(settingsDocument(m_context, path).set(field, SetOptions::merged()), cloudLimit,
                             m_context.clock());
        if (self)
            m_context.countWrite();
    } catch (const std::exception&) {
        qDebug().noquote() << "Error saving setting to cloud: " + errorText(std::current_exception());
    }
}

QVariant SettingsMirror::setting(const QString& key, const QVariant& defaultValue, QMetaType asked) const
{
    QVariant stored;
    if (m_context.demoActive())
        stored = m_demoSettings.value(key);
    else
        stored = m_context.device().value(key);
    if (!stored.isValid())
        return defaultValue;
    if (!asked.isValid())
        return stored;
    // The stored value is tried as it is before it is read as JSON, so the text "true" asked for
    // as a string stays text, while asked for as a bool it decodes to true. Text that does not
    // decode to the asked kind gives the default.
    if (const auto same = asKind(stored, asked))
        return *same;
    if (stored.metaType() == QMetaType::fromType<QString>()) {
        if (const auto decoded = decodeJson(stored.toString()))
            if (const auto same = asKind(*decoded, asked))
                return *same;
    }
    return defaultValue;
}

QCoro::Task<std::optional<QVariant>> SettingsMirror::settingFromCloud(const QString& key, QMetaType asked)
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        co_return std::nullopt;
    const QPointer<StorageContext> self(&m_context);
    try {
        const DocumentSnapshot snapshot =
            co_await withTimeout(settingsDocument(m_context, path).get(), cloudLimit, m_context.clock());
        if (self)
            m_context.countRead();
        if (!snapshot.exists())
            co_return std::nullopt;
        const QVariant field = snapshot.data()->value(key);
        if (!field.isValid() || field.isNull())
            co_return std::nullopt;
        // No JSON decoding here, unlike in setting(): saveSettingToCloud writes maps as maps, so
        // the field should already have its kind.
        if (const auto same = asKind(field, asked))
            co_return same;
        // Thrown only as far as the handler below, so a value of the wrong kind is logged and
        // answered with nothing, like a failed read.
        throw std::runtime_error(
            QStringLiteral("The setting \"%1\" holds a %2, not a %3")
                .arg(key, QString::fromLatin1(field.metaType().name()), QString::fromLatin1(asked.name()))
                .toStdString());
    } catch (const std::exception&) {
        qDebug().noquote() << "Error getting setting from cloud: " + errorText(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<QVariantMap> SettingsMirror::loadAllSettingsFromCloud(std::function<bool()> shouldApply)
{
    const QString path = m_context.basePath();
    const bool demo = m_context.demoActive();
    // A load started for one store (or sign-in) must not write into the next one's settings.
    const QPointer<StorageContext> self(&m_context);
    // self is tested first because the next two tests read through it. The path and demo state are
    // copies from the start of the load, to be compared with the current ones.
    const auto canApply = [self, path, demo, shouldApply] {
        return self && self->basePath() == path && self->demoActive() == demo && (!shouldApply || shouldApply());
    };
    if (path.isEmpty())
        co_return QVariantMap();
    try {
        const DocumentSnapshot snapshot =
            co_await withTimeout(settingsDocument(m_context, path).get(), cloudLimit, m_context.clock());
        if (self)
            m_context.countRead();
        if (!snapshot.exists())
            co_return QVariantMap();
        const QVariantMap data = snapshot.data().value_or(QVariantMap());
        if (!canApply())
            co_return QVariantMap(data);
        // This branch has no await, so the single check above holds for the whole copy.
        if (demo) {
            for (auto it = data.cbegin(); it != data.cend(); ++it)
                m_demoSettings.insert(it.key(), it.value());
            co_return QVariantMap(data);
        }
        for (auto it = data.cbegin(); it != data.cend(); ++it) {
            // Asked again for each key, because every device write suspends and the store may
            // change meanwhile. Keys already written stay.
            if (!canApply())
                break;
            if (!m_context.device().isOpen())
                continue;
            const QVariant& value = it.value();
            switch (Values::kindOf(value)) {
            case Kind::Text:
            case Kind::Integer:
            // Reals are kept on the device here, although saveSetting sends them to the cloud
            // only.
            case Kind::Real:
            case Kind::Boolean:
                co_await m_context.device().setValue(it.key(), value);
                break;
            case Kind::Map:
                co_await m_context.device().setString(it.key(), jsonText(value.toMap()));
                break;
            default:
                break;   // lists, timestamps, null and the rest
            }
        }
        co_return QVariantMap(data);
    } catch (const std::exception&) {
        qDebug().noquote() << "Error loading settings from cloud: " + errorText(std::current_exception());
    }
    co_return QVariantMap();
}

const QStringList& SettingsMirror::userLocalKeys()
{
    static const QStringList keys{
        "data_initialized", "is_dark_mode",         "language",      "retention_days",   "last_cleanup_time",
        "last_export_time", "auto_cleanup_enabled", "app_settings",  "bills_this_month", "last_reset_month",
        "user_id",          "theme_settings",       "theme_is_dark", "theme_use_system", "last_route",
        "last_hotel_id"};
    return keys;
}

// Matched from the start of the key, so "last_sync" also takes in longer keys such as
// "last_sync_time".
const QStringList& SettingsMirror::userLocalKeyPrefixes()
{
    static const QStringList prefixes{"usage_", "sync_", "last_sync", "pending_sync"};
    return prefixes;
}

// Collects the matching keys first and removes them in one call, so the key list does not change
// during the loop. The demo map and the cloud document are left alone.
QCoro::Task<> SettingsMirror::clearUserLocalSettings()
{
    co_await m_context.device().open();
    QStringList perUser;
    for (const QString& key : m_context.device().keys()) {
        if (userLocalKeys().contains(key)
            || std::any_of(userLocalKeyPrefixes().cbegin(), userLocalKeyPrefixes().cend(),
                           [&key](const QString& prefix) { return key.startsWith(prefix); }))
            perUser.append(key);
    }
    co_await m_context.device().remove(perUser);
    qDebug().noquote() << "✅ User-specific local settings cleared";
}

QCoro::Task<> SettingsMirror::clearDemoData()
{
    m_demoSettings.clear();
    // There is nothing to await; this statement makes the function a coroutine, which gives the
    // caller its task.
    co_return;
}
