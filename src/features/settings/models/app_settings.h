#pragma once
#include <QList>
#include <QLocale>
#include <QString>
#include <QVariantMap>

#include <optional>

// The interface languages, English first.
enum class AppLanguage { english, hindi, telugu };

namespace AppLanguages {

const QList<AppLanguage>& all();
// "en", "hi", "te".
QString code(AppLanguage language);
// The name shown in the language choice, in its own script.
QString label(AppLanguage language);
std::optional<AppLanguage> fromCode(const QString& code);

}  // namespace AppLanguages

// The device's preferences outside the store document: the language with the locale it makes,
// how long bills and expenses are kept, and two stored flags.
struct AppSettings
{
    bool darkModeFlag = false;
    QLocale locale{QLocale::English};
    QString languageCode = QStringLiteral("en");
    int retentionDays = 90;
    // Off until the owner confirmed a retention period: the clean-up deletes nothing unasked.
    bool autoCleanupFlag = false;

    // The retention counts the Hardware tab offers.
    static const QList<int>& retentionChoices();

    // A code the interface does not come in reads as English.
    AppSettings withLanguage(const QString& code) const;
    AppSettings withRetention(int days, bool autoCleanup) const;

    // The settings from the device's stored values, key by key: a missing key or one of
    // another kind keeps its default.
    static AppSettings fromStored(const QVariantMap& stored);
    // The settings with a cloud copy laid over them; none when the copy changes nothing or
    // holds only "auto_cleanup_enabled". A value of the wrong kind is an error (thrown).
    std::optional<AppSettings> mergedWithCloud(const QVariantMap& cloud) const;

    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};
