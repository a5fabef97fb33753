/*
 * Sends the desktop link to the launcher found in the attached service set and shows a message
 * when that fails. A missing launcher and a launch answered with false share one text; an error is
 * logged and gets a shorter one.
 */
#include "features/auth/widgets/open_windows_app_button_model.h"

#include "core/modules/service_set.h"
#include "core/platform/url_launcher.h"

#include <QDebug>

OpenWindowsAppButtonModel::OpenWindowsAppButtonModel(QObject* parent) : ScreenModel(parent) {}

OpenWindowsAppButtonModel::OpenWindowsAppButtonModel(const ServiceSet& services, QObject* parent) : ScreenModel(parent)
{
    attachTo(&services);
}

void OpenWindowsAppButtonModel::attach(const ServiceSet* services)
{
    // Null is accepted: the model still becomes Ready, and open() then takes the path without a
    // launcher.
    m_services = services;
    setStatus(Status::Ready);
}

void OpenWindowsAppButtonModel::open()
{
    // Looked up at each call, and a destroyed service set leaves the QPointer null.
    UrlLauncher* launcher = m_services ? m_services->find<UrlLauncher>() : nullptr;
    if (!launcher) {
        say(QStringLiteral("Could not open Windows. Switch to the app from the taskbar, or install the latest Windows version."));
        return;
    }
    run(launcher->launchUrl(QUrl(QString::fromLatin1(desktopLink))), [this](bool opened) {
        if (!opened)
            say(QStringLiteral("Could not open Windows. Switch to the app from the taskbar, or install the latest Windows version."));
    }, [this](const QString& error) {
        qDebug().noquote() << "Could not open Windows app: " + error;
        say(QStringLiteral("Could not open Windows. Switch to the app from the taskbar."));
    });
}
