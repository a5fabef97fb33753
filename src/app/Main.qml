import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import app

// The window's root: the start-up's screen until the root application takes over.
Item {
    id: main

    Loader {
        id: screen
        objectName: "startupScreen"
        anchors.fill: parent
        sourceComponent: {
            switch (AppStartup.screen) {
            case AppStartup.Root: return nurvApp
            case AppStartup.Maintenance: return maintenance
            case AppStartup.ForceUpdate: return forceUpdate
            case AppStartup.Failed: return failed
            default: return splash
            }
        }
    }

    Component { id: splash; SplashScreen { message: AppStartup.message } }
    Component {
        id: failed
        SplashScreen {
            error: true
            errorText: AppStartup.errorText
            onRetry: () => AppStartup.retry()
        }
    }
    Component { id: maintenance; MaintenanceScreen { onRetry: () => AppStartup.retry() } }
    Component {
        id: forceUpdate
        ForceUpdateScreen {
            currentVersion: AppStartup.installedVersion
            minimumVersion: AppStartup.minimumVersion
        }
    }
    Component { id: nurvApp; NurvApp {} }
}
