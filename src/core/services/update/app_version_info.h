#pragma once
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

// The update manifest ("version.json" of the download feed).
struct AppVersionInfo
{
    QString version;
    qint64 buildNumber = 0;
    QString downloadUrl;
    QString changelog;
    bool forceUpdate = false;

    // Throws std::runtime_error naming the key for a required key that is missing or of the
    // wrong type ("buildNumber" must be a whole number).
    static AppVersionInfo fromJson(const QJsonObject& json);
    // The form QML and the forced-update screen hand around.
    QVariantMap toMap() const;
    static AppVersionInfo fromMap(const QVariantMap& map);
};

enum class UpdateStatus { upToDate, updateAvailable, error };

struct UpdateCheckResult
{
    UpdateStatus status = UpdateStatus::upToDate;
    std::optional<AppVersionInfo> versionInfo;   // only with updateAvailable
    QString errorMessage;                        // only with error
};

// How far the silent path has come: nothing pending, a staged build still being tried
// silently, or the visible offer due after three failed silent attempts.
enum class UpdateLayer { upToDate, silentInProgress, showDialog };

// The installed release: "<version>+<build>" split at the first "+"; a missing or non-numeric
// build counts as 0.
struct InstalledVersion
{
    QString version;
    qint64 buildNumber = 0;

    static InstalledVersion parse(const QString& productVersion);
};
