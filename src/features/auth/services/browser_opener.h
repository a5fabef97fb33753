#pragma once
#include <QCoroTask>
#include <QString>
#include <QStringList>

class LocalWebApp;
class UrlLauncher;

// Opens the web app's sign-in pages: in this machine's web app when it serves the address, else in Chrome when "google-chrome" or else "chromium" is on the
// search path, started on its own with the address as its only argument, or in the desktop's
// default browser.
class BrowserOpener
{
public:
    enum class Outcome { Opened, ChromeMissing, Failed };

    // `searchPath` empty: the PATH of the environment.
    explicit BrowserOpener(UrlLauncher* launcher, QStringList searchPath = {}, LocalWebApp* webApp = nullptr);

    Outcome openInChrome(const QString& address) const;
    // False when no program took the address.
    QCoro::Task<bool> openInDefaultBrowser(QString address) const;

    // The first of "google-chrome" and "chromium" found; empty when neither is.
    QString chromePath() const;

private:
    // True when this machine's web app took the address.
    bool openInWebApp(const QString& address) const;

    UrlLauncher* m_launcher;
    QStringList m_searchPath;
    LocalWebApp* m_webApp;
};
