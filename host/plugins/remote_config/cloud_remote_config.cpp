/*
 * Answers configuration lookups from two layers of text values: the active set first, then the
 * defaults. A fetch fills a third set and marks it pending; lookups do not see it until
 * activateFetched copies it over the active one. Both fetched and active sets, the fetch time and
 * the pending mark are kept in a JSON file that the constructor reads back, so a waiting set and
 * the throttling outlast a restart. Defaults and settings live in memory and have to be given
 * again on each run.
 */
#include "cloud_remote_config.h"

#include "core/async/with_timeout.h"
#include "core/platform/http_client.h"
#include "core/utils/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>

namespace {

// Defaults are stored as text because getString reads JSON strings and would get an empty text
// from a JSON number or boolean; the number 5 becomes "5".
QString asText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

}

CloudRemoteConfig::CloudRemoteConfig(QString statePath, QUrl fetchUrl, HttpClient& http, Clock& clock, QObject* parent)
    : RemoteConfig(parent), m_statePath(std::move(statePath)), m_fetchUrl(std::move(fetchUrl)), m_http(http), m_clock(clock)
{
    load();
}

QString CloudRemoteConfig::defaultStatePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/remote_config.json");
}

void CloudRemoteConfig::load()
{
    QFile file(m_statePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Content that does not parse yields an empty object, so the fields become empty, 0 or false,
    // and fetch takes a time of 0 as never fetched.
    const QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
    m_fetched = state.value(QStringLiteral("fetched")).toObject();
    m_active = state.value(QStringLiteral("active")).toObject();
    m_fetchedAtMs = qint64(state.value(QStringLiteral("fetchedAtMs")).toDouble());
    m_fetchedPending = state.value(QStringLiteral("fetchedPending")).toBool();
}

void CloudRemoteConfig::save() const
{
    QDir().mkpath(QFileInfo(m_statePath).absolutePath());
    QSaveFile file(m_statePath);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the remote configuration state");
    const QJsonObject state{{"fetched", m_fetched},
                            {"active", m_active},
                            {"fetchedAtMs", double(m_fetchedAtMs)},
                            {"fetchedPending", m_fetchedPending}};
    file.write(QJsonDocument(state).toJson());
    if (!file.commit())
        throw std::runtime_error("cannot write the remote configuration state");
}

QCoro::Task<> CloudRemoteConfig::setConfigSettings(Settings settings)
{
    m_settings = settings;
    co_return;
}

QCoro::Task<> CloudRemoteConfig::setDefaults(Defaults defaults)
{
    m_defaults = {};
    for (const auto& [key, value] : defaults)
        m_defaults.insert(key, asText(value));
    co_return;
}

QCoro::Task<bool> CloudRemoteConfig::activate()
{
    if (!activateFetched())
        co_return false;
    save();
    co_return true;
}

bool CloudRemoteConfig::activateFetched()
{
    if (!m_fetchedPending)
        return false;
    m_active = m_fetched;
    m_fetchedPending = false;
    return true;
}

QCoro::Task<bool> CloudRemoteConfig::fetch()
{
    const qint64 now = m_clock.nowMilliseconds();
    const qint64 interval = std::chrono::duration_cast<std::chrono::milliseconds>(m_settings.minimumFetchInterval).count();
    // With an interval of 3,600,000 ms, a call 1,000,000 ms after the last fetch returns false
    // without a request, before the address is even checked.
    if (m_fetchedAtMs > 0 && now - m_fetchedAtMs < interval)
        co_return false;
    if (m_fetchUrl.isEmpty())
        throw std::runtime_error("no remote configuration service is set up");
    const HttpRequest request{m_fetchUrl};
    const QJsonObject body{{"appInstanceId", QStringLiteral("desktop")}};
    const HttpResponse response = co_await withTimeout(m_http.postJson(request, body), m_settings.fetchTimeout, m_clock);
    if (response.status != 200)
        throw std::runtime_error("the remote configuration fetch failed with status " + std::to_string(response.status));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("the remote configuration reply is not a JSON object");
    // Nothing published: the defaults stand.
    if (document.object().value(QStringLiteral("state")).toString() == QLatin1String("NO_TEMPLATE"))
        co_return false;
    m_fetched = document.object().value(QStringLiteral("entries")).toObject();
    // Read again after the wait, so the interval counts from the reply. Nothing is written to disk
    // here; activate or fetchAndActivate does that.
    m_fetchedAtMs = m_clock.nowMilliseconds();
    m_fetchedPending = true;
    co_return true;
}

QCoro::Task<bool> CloudRemoteConfig::fetchAndActivate()
{
    const bool fetched = co_await fetch();
    // Runs even when the fetch was throttled, so a set left pending earlier still takes effect and
    // the result is true. If fetch throws, this is not reached.
    const bool activated = activateFetched();
    if (fetched || activated)
        save();
    co_return activated;
}

QString CloudRemoteConfig::getString(const QString& key) const
{
    // Presence decides, not content: an active entry with an empty text hides the default. A key
    // in neither set gives an empty string.
    if (m_active.contains(key))
        return m_active.value(key).toString();
    return m_defaults.value(key).toString();
}

bool CloudRemoteConfig::getBool(const QString& key) const
{
    // " Yes " is trimmed and lowered to "yes" and counts as true; "0", "enabled" and an unknown
    // key give false.
    static const QStringList truthy{"true", "1", "yes", "y", "on", "t"};
    return truthy.contains(getString(key).trimmed().toLower());
}
