#include "desktop_url_launcher.h"

#include <QCoroProcess>
#include <QDesktopServices>
#include <QProcess>

QCoro::Task<bool> DesktopUrlLauncher::canLaunchUrl(QUrl url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        co_return true;
    if (scheme.isEmpty())
        co_return false;
    // The desktop's handler of the scheme, as the freedesktop MIME database names it.
    QStringList arguments;
    arguments << QStringLiteral("query") << QStringLiteral("default") << QStringLiteral("x-scheme-handler/") + scheme;
    QProcess query;
    auto process = qCoro(query);
    const bool started = co_await process.start(QStringLiteral("xdg-mime"), arguments);
    if (!started)
        co_return false;
    const bool finished = co_await process.waitForFinished(5000);
    if (!finished || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        co_return false;

    co_return !query.readAllStandardOutput().trimmed().isEmpty();
}

QCoro::Task<bool> DesktopUrlLauncher::launchUrl(QUrl url)
{
    co_return QDesktopServices::openUrl(url);
}
