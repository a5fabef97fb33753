#include "host_entry.h"
#include "command_line.h"
#include "main_window.h"
#include "quit_signals.h"
#include "single_instance.h"

#include "app_entry.h"
#include "core/config/build_info.h"

#include <QApplication>
#include <QDebug>

namespace HostEntry {

int run(int argc, char* argv[])
{
    const QStringList arguments = CommandLine::arguments(argc, argv);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(BuildInfo::productName));
    QApplication::setApplicationVersion(QString::fromUtf8(BuildInfo::versionFull));
    QApplication::setOrganizationName(QString::fromUtf8(BuildInfo::internalName));
    QApplication::setDesktopFileName(QStringLiteral("quelmohotels"));

    // Started by the browser only to bring the running window forward.
    if (CommandLine::isSignInHandOff(arguments) && SingleInstance::requestActivation())
        return 0;

    QuitSignals::install();
    MainWindow window(arguments, &AppEntry::start);
    if (!window.create(QString::fromUtf8(windowTitle), QPoint(windowX, windowY),
                       QSize(windowWidth, windowHeight)))
        return 1;

    QObject::connect(&window, &MainWindow::firstFrameShown, [] {
        qInfo().noquote() << "🖥️ Main window shown";
    });

    SingleInstance instance;
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &MainWindow::activate);
    instance.listen();

    application.exec();
    return 0;
}

}
