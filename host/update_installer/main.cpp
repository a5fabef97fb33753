#include "update_installer.h"

#include "core/config/build_info.h"
#include "core/config/deployment_settings.h"

#include <QCoreApplication>
#include <QDebug>

// quelmohotels-update PACKAGE [--very-silent] [--suppress-msgboxes] [--no-restart]
//                     [--close-applications] [--restart-applications]
int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // The same names as the program's, so the same settings files are read.
    QCoreApplication::setApplicationName(QString::fromUtf8(BuildInfo::productName));
    QCoreApplication::setOrganizationName(QString::fromUtf8(BuildInfo::internalName));

    UpdateInstaller::Options options;
    if (!UpdateInstaller::parse(QCoreApplication::arguments().mid(1), options)) {
        qInfo().noquote() << "usage: quelmohotels-update PACKAGE [--very-silent] [--suppress-msgboxes] [--no-restart]"
                             " [--close-applications] [--restart-applications]";
        return UpdateInstaller::usage;
    }
    options.programFolder = QCoreApplication::applicationDirPath();
    options.publicKey = DeploymentSettings::standard().updatePublicKey;
    return UpdateInstaller::install(options);
}
