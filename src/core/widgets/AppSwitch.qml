import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.design

// A switch in the theme's colours: the thumb primary when on and muted when off, the track the
// primary at 40 % when on and the border colour when off.
Switch {
    id: control

    readonly property bool dark: Material.theme === Material.Dark
    readonly property var tone: AppColors.palette(dark)
    readonly property color thumbColor: checked ? AppColors.primary : tone.muted
    readonly property color trackColor: checked ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.4)
                                                : tone.border

    indicator: Item {
        objectName: "switchIndicator"
        implicitWidth: 38
        implicitHeight: 32
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        opacity: control.enabled ? 1 : 0.38

        Rectangle {
            objectName: "switchTrack"
            width: parent.width
            height: 14
            radius: height / 2
            y: (parent.height - height) / 2
            color: control.trackColor
        }
        Rectangle {
            objectName: "switchThumb"
            x: Math.max(0, Math.min(parent.width - width, control.visualPosition * parent.width - width / 2))
            y: (parent.height - height) / 2
            width: 20
            height: 20
            radius: width / 2
            color: control.thumbColor
            Behavior on x {
                enabled: !control.pressed
                SmoothedAnimation { duration: 300 }
            }
        }
    }
}
