/*
 * Turns a text key into the words of one language. The constructor cuts the locale to its language
 * part once, and a lookup then tries that language's map, the English map and finally the key
 * itself; `unitsSold` fills a number into the text it gets back.
 */
#include "l10n/app_localizations.h"

#include <QHash>

namespace {

QString languageOf(const QLocale& locale)
{
    // "hi_IN" and "hi" read alike; only the language part counts.
    return locale.name().section(QLatin1Char('_'), 0, 0);
}

}

AppLocalizations::AppLocalizations(const QLocale& locale)
    : m_locale(locale), m_language(languageOf(locale))
{
}

QStringList AppLocalizations::supportedLanguages()
{
    return {QStringLiteral("en"), QStringLiteral("hi"), QStringLiteral("te")};
}

bool AppLocalizations::isSupported(const QLocale& locale)
{
    return supportedLanguages().contains(languageOf(locale));
}

QString AppLocalizations::translate(const QString& key) const
{
    const QHash<QString, QString>& own = AppLocalizationTable::texts(m_language);
    if (const auto found = own.constFind(key); found != own.constEnd())
        return *found;
    const QHash<QString, QString>& english = AppLocalizationTable::texts(QStringLiteral("en"));
    if (const auto found = english.constFind(key); found != english.constEnd())
        return *found;
    return key;
}

QString AppLocalizations::unitsSold(int count) const
{
    // The replacement changes the returned copy, so the table keeps its placeholder; 5 in English
    // gives "5 units sold".
    return translate(QStringLiteral("unitsSold")).replace(QStringLiteral("{count}"), QString::number(count));
}
