import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import app
import core.widgets

// The window's root: the start-up's screen until the root application takes over.
Item {
    id: main

    // Only the screen shown is compiled: the root application and the gate screens load when
    // the start reaches them, not while the splash is up.
    Loader {
        id: screen
        objectName: "startupScreen"
        anchors.fill: parent

        property int shown: -1

        function show() {
            if (shown === AppStartup.screen)
                return
            shown = AppStartup.screen
            switch (AppStartup.screen) {
            case AppStartup.Root:
                setSource("NurvApp.qml")
                break
            case AppStartup.Maintenance:
                setSource("MaintenanceScreen.qml", { onRetry: () => AppStartup.retry() })
                break
            case AppStartup.ForceUpdate:
                setSource("ForceUpdateScreen.qml", {
                    currentVersion: Qt.binding(() => AppStartup.installedVersion),
                    minimumVersion: Qt.binding(() => AppStartup.minimumVersion)
                })
                break
            case AppStartup.Failed:
                sourceComponent = failed
                break
            default:
                sourceComponent = splash
            }
        }

        Component.onCompleted: show()
    }

    Connections {
        target: AppStartup
        function onChanged() { screen.show() }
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
}
