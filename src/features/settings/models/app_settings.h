#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The device's general settings: dark mode, the language with the locale it makes, how long
// records are kept and whether the clean-up runs.
struct AppSettings
{
    bool isDarkMode = false;
    QString locale = QStringLiteral("en");
    QString language = QStringLiteral("en");
    int retentionDays = 90;
    bool autoCleanupEnabled = true;

    // The languages the interface comes in; any other stored code reads as English.
    static const QStringList& languages();
    // The settings laid over these from stored values ("is_dark_mode", "language",
    // "retention_days", "auto_cleanup_enabled"); a missing key or one of another kind changes nothing.
    AppSettings mergedWith(const QVariantMap& stored) const;

    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};
