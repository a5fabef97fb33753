#pragma once
#include "l10n/app_localizations.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The texts in force for one engine: screens read `Localization.l10n.<key>`. English until the
// root application sets the language; a language the table does not hold reads as English.
class Localization : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    Q_PROPERTY(AppLocalizations l10n READ l10n NOTIFY changed)
    Q_PROPERTY(QStringList supportedLanguages READ supportedLanguages CONSTANT)
public:
    using QObject::QObject;

    QString language() const { return m_l10n.localeName(); }
    void setLanguage(const QString& language);
    AppLocalizations l10n() const { return m_l10n; }
    QStringList supportedLanguages() const { return AppLocalizations::supportedLanguages(); }

signals:
    void changed();

private:
    AppLocalizations m_l10n;
};
