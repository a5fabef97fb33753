#pragma once
#include <QObject>
#include <QString>
#include <QUrl>

// The web app on this machine: with the local cloud its address is the cloud's own, and its
// pages are this program's screens, shown in windows of their own over a sign-in session of
// their own. The host provides it when the local cloud runs.
class LocalWebApp : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the address lies under the web app's address.
    virtual bool serves(const QUrl& address) const = 0;
    // Opens the address in a new window of the one web session, at the address's route; false
    // when it is not a web app address or the window could not be made.
    virtual bool open(const QUrl& address) = 0;
    // Brings forward the window that opened the one showing `page` (an object of that window's
    // page): another window of the session, or the desktop's when none of them did.
    virtual void showOpenerOf(const QObject* page) = 0;

    // The route a web app address shows: the fragment for "/app/#/…" addresses, else the path
    // with its query.
    static QString routeOf(const QUrl& address)
    {
        const QString fragment = address.fragment(QUrl::FullyEncoded);
        if (fragment.startsWith(QLatin1Char('/')))
            return fragment;
        const QString path = address.path(QUrl::FullyEncoded);
        const QString route = path.isEmpty() ? QStringLiteral("/") : path;
        return address.hasQuery() ? route + QLatin1Char('?') + address.query(QUrl::FullyEncoded) : route;
    }
};
