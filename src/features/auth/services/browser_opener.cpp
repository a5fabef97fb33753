/*
 * Picks the program that shows a web address and reports whether one took it. Both public open
 * calls try the local web app first through openInWebApp(), and only when it declines go on to a
 * Chrome process or the injected launcher.
 */
#include "features/auth/services/browser_opener.h"

#include "core/platform/local_web_app.h"
#include "core/platform/url_launcher.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

BrowserOpener::BrowserOpener(UrlLauncher* launcher, QStringList searchPath, LocalWebApp* webApp)
    : m_launcher(launcher), m_searchPath(std::move(searchPath)), m_webApp(webApp)
{
}

bool BrowserOpener::openInWebApp(const QString& address) const
{
    // The order matters: a null web app is ruled out first, and open() is called only for an
    // address it serves. A failed open() also gives false, so the caller falls back to a browser.
    const QUrl url(address);
    return m_webApp && m_webApp->serves(url) && m_webApp->open(url);
}

QString BrowserOpener::chromePath() const
{
    for (const QString name : {QStringLiteral("google-chrome"), QStringLiteral("chromium")}) {
        const QString path = QStandardPaths::findExecutable(name, m_searchPath);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

BrowserOpener::Outcome BrowserOpener::openInChrome(const QString& address) const
{
    if (openInWebApp(address))
        return Outcome::Opened;
    const QString chrome = chromePath();
    // Kept apart from Failed, which means a browser was found but its process did not start.
    if (chrome.isEmpty())
        return Outcome::ChromeMissing;
    // The address is one argument of its own: nothing in it reaches a shell.
    return QProcess::startDetached(chrome, {address}) ? Outcome::Opened : Outcome::Failed;
}

QCoro::Task<bool> BrowserOpener::openInDefaultBrowser(QString address) const
{
    if (openInWebApp(address))
        co_return true;
    if (!m_launcher)
        co_return false;
    const QUrl url(address);
    co_return co_await m_launcher->launchUrl(url);
}
