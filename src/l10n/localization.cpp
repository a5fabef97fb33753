/*
 * Changes the language in force, taking English for an unsupported one, and signals only a real
 * change.
 */
#include "l10n/localization.h"

void Localization::setLanguage(const QString& language)
{
    const QLocale locale(language);
    const AppLocalizations next = AppLocalizations::isSupported(locale) ? AppLocalizations(locale) : AppLocalizations();
    if (next == m_l10n)
        return;
    m_l10n = next;
    emit changed();
}
