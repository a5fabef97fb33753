import QtQuick
import QtQuick.Controls.Material
import core.widgets

// The logo and, while animated, three breathing dots. Reduced motion shows the dots still at
// full size; the dots run only while the app is in the foreground.
Item {
    id: brand

    property bool animate: true
    property string label: ""
    property bool reducedMotion: MotionPreference.reduced
    property bool dark: Material.theme === Material.Dark
    readonly property bool running: controller.running

    implicitWidth: 120
    implicitHeight: column.implicitHeight

    Accessible.role: Accessible.StaticText
    Accessible.name: label.length > 0 ? label : "Loading Quelmo Direvoridav"
    Accessible.description: animate ? "live" : ""

    property real value: 0

    NumberAnimation on value {
        id: controller
        from: 0
        to: 1
        duration: SplashAnimation.durationMs
        loops: Animation.Infinite
        running: brand.animate && !brand.reducedMotion
                 && Qt.application.state !== Qt.ApplicationHidden
                 && Qt.application.state !== Qt.ApplicationSuspended
        onRunningChanged: if (!running) brand.value = 0
    }

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 20

        // Decoded at its own size (240 px, twice the drawn size) and fitted like the sign-in
        // frame's logo, so the two share one decoded picture.
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 120
            source: "qrc:/qt/qml/core/widgets/assets/images/splash_logo.png"
            fillMode: Image.PreserveAspectFit
            Accessible.ignored: true
        }

        Row {
            objectName: "splashDots"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: brand.animate
            height: 12
            spacing: 8
            Accessible.ignored: true

            Repeater {
                model: 3
                Rectangle {
                    required property int index
                    readonly property real intensity: SplashAnimation.intensity(brand.value, index, brand.reducedMotion)
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: 5
                    color: brand.dark ? "#66BB6A" : "#2E7D32"
                    scale: SplashAnimation.scale(intensity)
                    opacity: SplashAnimation.opacity(intensity)
                }
            }
        }
    }
}
