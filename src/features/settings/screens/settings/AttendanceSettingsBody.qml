import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.settings

// The Geo-Fence tab: whether clock events must happen near the store, the radius allowed, and
// the store's position taken from this device. Green is on and set, orange a warning, red a
// problem that blocks clocking in.
ColumnLayout {
    id: tab
    objectName: "attendanceSettingsBody"
    property SettingsWebScreenModel workspace: null
    readonly property AttendanceSettingsBodyModel viewModel: AttendanceSettingsBodyModel {}
    readonly property ShellPalette shades: ShellPalette { dark: tab.Material.theme === Material.Dark }
    readonly property bool ready: viewModel.status === ScreenModel.Ready
    readonly property color green: "#10B981"
    readonly property color orange: "#F59E0B"
    readonly property color red: "#EF4444"
    spacing: 16

    component OutlinedCard: Rectangle {
        default property alias content: cardBody.data
        Layout.fillWidth: true
        implicitHeight: cardBody.implicitHeight + 32
        color: tab.shades.card
        radius: 12
        border.color: tab.shades.divider
        Item {
            id: cardBody
            x: 16
            y: 16
            width: parent.width - 32
            implicitHeight: childrenRect.height
        }
    }
    component StatusBox: Rectangle {
        id: box
        property color tone
        property string icon
        property string text
        property bool mono: false
        Layout.fillWidth: true
        implicitHeight: boxRow.implicitHeight + 24
        radius: 10
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)
        border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.5)
        RowLayout {
            id: boxRow
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
            AppIcon { name: box.icon; size: 20; color: box.tone }
            Label {
                Layout.fillWidth: true
                text: box.text
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: box.tone
                font.family: box.mono ? "monospace" : bodyFont.font.family
            }
        }
    }

    // The family every other text here is drawn in.
    Label { id: bodyFont; visible: false }
    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        visible: tab.viewModel.status === ScreenModel.Loading
        running: visible
    }
    Label {
        objectName: "geoFenceError"
        Layout.fillWidth: true
        visible: tab.viewModel.status === ScreenModel.Failed
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: tab.viewModel.errorText
        color: tab.red
    }

    Rectangle {
        visible: tab.ready
        Layout.fillWidth: true
        implicitHeight: banner.implicitHeight + 24
        radius: 12
        color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.12)
        RowLayout {
            id: banner
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
            AppIcon { name: "info"; size: 20; color: AppColors.primary }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                color: tab.shades.text
                text: "When geo-fence is ON, staff must be within the set radius of the store to clock in or out."
            }
        }
    }

    OutlinedCard {
        visible: tab.ready
        RowLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 12
            AppIcon {
                name: tab.viewModel.requireGeoFence ? "location_on" : "location_off"
                color: tab.viewModel.requireGeoFence ? tab.green : tab.shades.secondaryText
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: "Require Geo-Fence"; font.weight: Font.DemiBold; color: tab.shades.text }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    color: tab.shades.secondaryText
                    text: tab.viewModel.requireGeoFence ? "Staff must be on-site to clock in/out"
                                                        : "Staff can clock in/out from anywhere"
                }
            }
            AppSwitch {
                objectName: "requireGeoFenceSwitch"
                checked: tab.viewModel.requireGeoFence
                enabled: !tab.viewModel.saving
                Material.accent: AppColors.primary
                // The switch shows what is stored: a press asks for a save and the stored
                // value comes back through the live settings.
                onToggled: {
                    const wanted = checked
                    checked = Qt.binding(() => tab.viewModel.requireGeoFence)
                    tab.viewModel.setRequireGeoFence(wanted)
                }
            }
        }
    }

    OutlinedCard {
        visible: tab.ready
        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                AppIcon { name: "radar"; color: AppColors.primary }
                Label { Layout.fillWidth: true; text: "Allowed Radius"; font.weight: Font.DemiBold; color: tab.shades.text }
                Rectangle {
                    implicitWidth: badge.implicitWidth + 16
                    implicitHeight: badge.implicitHeight + 8
                    radius: 8
                    color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.12)
                    Label {
                        id: badge
                        objectName: "radiusBadge"
                        anchors.centerIn: parent
                        text: tab.viewModel.radiusText
                        font.weight: Font.DemiBold
                        color: AppColors.primary
                    }
                }
            }
            Slider {
                id: radiusSlider
                objectName: "radiusSlider"
                Layout.fillWidth: true
                from: 50
                to: 500
                stepSize: 50
                snapMode: Slider.SnapAlways
                value: tab.viewModel.sliderValue
                enabled: !tab.viewModel.saving
                Material.accent: AppColors.primary
                ToolTip.visible: pressed
                ToolTip.text: tab.viewModel.radiusText
                // One save when the handle is let go, not one per step of the drag.
                onPressedChanged: {
                    if (pressed)
                        return
                    const wanted = value
                    value = Qt.binding(() => tab.viewModel.sliderValue)
                    tab.viewModel.setRadius(wanted)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Label { text: "50m"; color: tab.shades.secondaryText; font.pixelSize: 12 }
                Item { Layout.fillWidth: true }
                Label { text: "500m"; color: tab.shades.secondaryText; font.pixelSize: 12 }
            }
            RowLayout {
                objectName: "accuracyWarning"
                Layout.fillWidth: true
                visible: tab.viewModel.accuracyWarning
                spacing: 6
                AppIcon { name: "warning"; size: 18; color: tab.orange }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    color: tab.orange
                    text: "GPS accuracy is ~10–30m indoors. Minimum 50m recommended."
                }
            }
        }
    }

    OutlinedCard {
        visible: tab.ready
        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 12
            RowLayout {
                spacing: 12
                AppIcon { name: "store"; color: AppColors.primary }
                Label { text: "Store Location"; font.weight: Font.DemiBold; color: tab.shades.text }
            }
            StatusBox {
                objectName: "storeLocationBox"
                tone: tab.viewModel.hasLocation ? tab.green : tab.orange
                icon: tab.viewModel.hasLocation ? "check_circle" : "warning"
                text: tab.viewModel.locationText
                mono: tab.viewModel.hasLocation
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                color: tab.shades.secondaryText
                text: "Stand at your store and tap the button below to capture its location."
            }
            Button {
                objectName: "captureLocationButton"
                Layout.fillWidth: true
                text: tab.viewModel.captureLabel
                enabled: !tab.viewModel.capturing
                highlighted: true
                Material.accent: AppColors.primary
                icon.source: ""
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    BusyIndicator {
                        visible: tab.viewModel.capturing
                        running: visible
                        implicitWidth: 18
                        implicitHeight: 18
                        Material.accent: "white"
                    }
                    AppIcon { visible: !tab.viewModel.capturing; name: "my_location"; size: 18; color: "white" }
                    Label { text: tab.viewModel.captureLabel; color: "white"; font.weight: Font.DemiBold }
                    Item { Layout.fillWidth: true }
                }
                onClicked: tab.viewModel.captureStoreLocation()
            }
        }
    }

    StatusBox {
        objectName: "locationMissingBox"
        visible: tab.ready && tab.viewModel.locationMissing
        tone: tab.red
        icon: "error"
        text: "Geo-fence is ON but store location is not set. Staff will not be able to clock in/out."
    }

    // Shown on its own, the body keeps to the top of its page.
    Item { Layout.fillHeight: true }

    SnackBar {
        host: tab.viewModel.snackBar
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
    }
}
