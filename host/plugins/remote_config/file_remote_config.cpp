#include "file_remote_config.h"

#include "core/async/delay.h"
#include "core/utils/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>

namespace {

QString asText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

// The template's parameters: {"parameters": {"key": {"defaultValue": {"value": "…"}}}}.
QJsonObject parametersOf(const QJsonDocument& document)
{
    QJsonObject values;
    const QJsonObject parameters = document.object().value(QStringLiteral("parameters")).toObject();
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        const QJsonValue value = it.value().toObject().value(QStringLiteral("defaultValue")).toObject().value(QStringLiteral("value"));
        if (value.isString())
            values.insert(it.key(), value.toString());
    }
    return values;
}

}

FileRemoteConfig::FileRemoteConfig(QString statePath, QString templatePath, Clock& clock, QObject* parent)
    : RemoteConfig(parent), m_statePath(std::move(statePath)), m_templatePath(std::move(templatePath)), m_clock(clock)
{
    load();
}

QString FileRemoteConfig::defaultStatePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/remote_config.json");
}

QString FileRemoteConfig::defaultTemplatePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/remote_config_template.json");
}

void FileRemoteConfig::load()
{
    QFile file(m_statePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
    m_fetched = state.value(QStringLiteral("fetched")).toObject();
    m_active = state.value(QStringLiteral("active")).toObject();
    m_fetchedAtMs = qint64(state.value(QStringLiteral("fetchedAtMs")).toDouble());
    m_fetchedPending = state.value(QStringLiteral("fetchedPending")).toBool();
}

void FileRemoteConfig::save() const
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

QCoro::Task<> FileRemoteConfig::setConfigSettings(Settings settings)
{
    m_settings = settings;
    co_return;
}

QCoro::Task<> FileRemoteConfig::setDefaults(Defaults defaults)
{
    m_defaults = {};
    for (const auto& [key, value] : defaults)
        m_defaults.insert(key, asText(value));
    co_return;
}

QCoro::Task<bool> FileRemoteConfig::activate()
{
    if (!activateFetched())
        co_return false;
    save();
    co_return true;
}

bool FileRemoteConfig::activateFetched()
{
    if (!m_fetchedPending)
        return false;
    m_active = m_fetched;
    m_fetchedPending = false;
    return true;
}

bool FileRemoteConfig::fetch()
{
    const qint64 now = m_clock.nowMilliseconds();
    const qint64 interval = std::chrono::duration_cast<std::chrono::milliseconds>(m_settings.minimumFetchInterval).count();
    if (m_fetchedAtMs > 0 && now - m_fetchedAtMs < interval)
        return false;
    QFile file(m_templatePath);
    if (!file.exists())
        return false; // nothing published: the defaults stand
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the remote configuration template");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error("remote configuration template is not JSON: " + error.errorString().toStdString());
    m_fetched = parametersOf(document);
    m_fetchedAtMs = now;
    m_fetchedPending = true;
    return true;
}

QCoro::Task<bool> FileRemoteConfig::fetchAndActivate()
{
    // A fetch is never instant: the caller reads its values before this one lands.
    co_await delay(std::chrono::milliseconds(0), m_clock);
    const bool fetched = fetch();
    const bool activated = activateFetched();
    if (fetched || activated)
        save();
    co_return activated;
}

QString FileRemoteConfig::getString(const QString& key) const
{
    if (m_active.contains(key))
        return m_active.value(key).toString();
    return m_defaults.value(key).toString();
}

bool FileRemoteConfig::getBool(const QString& key) const
{
    static const QStringList truthy{"true", "1", "yes", "y", "on", "t"};
    return truthy.contains(getString(key).trimmed().toLower());
}
