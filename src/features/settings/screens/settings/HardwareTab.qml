import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.settings

// The Hardware tab: the receipt printer, the cloud sync and the device's preferences.
ColumnLayout {
    id: tab
    objectName: "hardwareTab"
    property SettingsWebScreenModel workspace: null
    readonly property HardwareTabModel viewModel: HardwareTabModel {}
    readonly property ShellPalette shades: ShellPalette { dark: tab.Material.theme === Material.Dark }
    readonly property bool narrow: width < 600
    readonly property color blue: "#3B82F6"
    readonly property color green: "#10B981"
    spacing: 16

    component InfoBox: Rectangle {
        id: info
        property string title
        property string text
        Layout.fillWidth: true
        implicitHeight: infoColumn.implicitHeight + 24
        radius: 10
        color: Qt.rgba(tab.blue.r, tab.blue.g, tab.blue.b, 0.10)
        border.color: Qt.rgba(tab.blue.r, tab.blue.g, tab.blue.b, 0.4)
        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
            AppIcon { Layout.alignment: Qt.AlignTop; name: "info"; size: 20; color: tab.blue }
            ColumnLayout {
                id: infoColumn
                Layout.fillWidth: true
                spacing: 2
                Label { visible: info.title !== ""; text: info.title; font.weight: Font.DemiBold; color: tab.blue }
                Label { Layout.fillWidth: true; text: info.text; wrapMode: Text.WordWrap; color: tab.shades.text }
            }
        }
    }
    component PreferenceToggle: RowLayout {
        id: toggle
        property string title
        property string description
        property bool value
        property string badge: ""
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                spacing: 8
                Label { text: toggle.title; font.weight: Font.DemiBold; color: tab.shades.text }
                Rectangle {
                    visible: toggle.badge !== ""
                    implicitWidth: badgeLabel.implicitWidth + 10
                    implicitHeight: badgeLabel.implicitHeight + 4
                    radius: 4
                    color: tab.blue
                    Label { id: badgeLabel; anchors.centerIn: parent; text: toggle.badge; color: "white"; font.pixelSize: 10; font.weight: Font.Bold }
                }
            }
            Label { Layout.fillWidth: true; text: toggle.description; wrapMode: Text.WordWrap; color: tab.shades.secondaryText; font.pixelSize: 13 }
        }
        // Shown, not changed: these two are fixed on this device.
        AppSwitch { checked: toggle.value; enabled: false; Material.accent: AppColors.primary }
    }

    SectionCard {
        objectName: "printerCard"
        Layout.fillWidth: true
        icon: "print"
        accent: tab.blue
        title: "Printer Settings"
        trailing: Component {
            Rectangle {
                readonly property color tone: tab.viewModel.connected ? tab.green : "#94A3B8"
                implicitWidth: pill.implicitWidth + 20
                implicitHeight: pill.implicitHeight + 8
                radius: height / 2
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
                Label {
                    id: pill
                    objectName: "printerStatusPill"
                    anchors.centerIn: parent
                    text: tab.viewModel.connected ? "Connected" : "Not Connected"
                    color: parent.tone
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
        }

        FieldLabel { label: "Printer Type" }
        ComboBox {
            objectName: "printerType"
            Layout.fillWidth: true
            model: tab.viewModel.printerTypes
            currentIndex: tab.viewModel.printerTypeIndex
            onActivated: index => tab.viewModel.choosePrinterType(index)
        }

        ColumnLayout {
            id: browserDevice
            Layout.fillWidth: true
            visible: tab.viewModel.printerKind === "webBluetooth" || tab.viewModel.printerKind === "webSerial"
            readonly property bool serial: tab.viewModel.printerKind === "webSerial"
            FieldLabel { label: browserDevice.serial ? "USB Serial Printer" : "Bluetooth Printer" }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 44
                radius: 10
                color: tab.shades.scaffold
                border.color: tab.shades.divider
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 12
                    text: browserDevice.serial ? "No port connected" : "No printer connected"
                    color: tab.shades.secondaryText
                }
            }
            LabelButton {
                text: browserDevice.serial ? "Select Port" : "Select Printer"
                onClicked: tab.viewModel.connectBrowserDevice()
            }
        }
        InfoBox {
            visible: tab.viewModel.printerKind === "system"
            text: "Uses the browser print dialog. Click Print on a receipt to open it."
        }

        FieldLabel { label: "Select Printer" }
        BusyIndicator {
            visible: tab.viewModel.loadingPrinters
            running: visible
            implicitWidth: 24
            implicitHeight: 24
        }
        ComboBox {
            objectName: "printerQueue"
            Layout.fillWidth: true
            visible: !tab.viewModel.loadingPrinters
            model: tab.viewModel.printerChoices
            currentIndex: Math.max(0, tab.viewModel.printerChoices.indexOf(tab.viewModel.selectedPrinter))
            onActivated: index => tab.viewModel.selectPrinter(tab.viewModel.printerChoices[index])
        }

        GridLayout {
            Layout.fillWidth: true
            columns: tab.narrow ? 1 : 2
            columnSpacing: 24
            rowSpacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                FieldLabel { label: "Paper Width" }
                RowLayout {
                    spacing: 8
                    ToggleChip {
                        objectName: "paper58"
                        label: "58mm"
                        selected: tab.viewModel.paperSizeIndex === 0
                        onTapped: tab.viewModel.setPaperSize(0)
                    }
                    ToggleChip {
                        objectName: "paper80"
                        label: "80mm"
                        selected: tab.viewModel.paperSizeIndex === 1
                        onTapped: tab.viewModel.setPaperSize(1)
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                FieldLabel { label: "Density" }
                Slider {
                    objectName: "printDensity"
                    Layout.fillWidth: true
                    from: 0
                    to: 2
                    stepSize: 1
                    snapMode: Slider.SnapAlways
                    value: tab.viewModel.printDensity
                    Material.accent: AppColors.primary
                    onMoved: tab.viewModel.setPrintDensity(value)
                }
                Label { text: tab.viewModel.densityWord; color: tab.shades.secondaryText; font.pixelSize: 12 }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            AppOutlinedButton {
                objectName: "testPrint"
                text: "Test Print"
                enabled: !tab.viewModel.testPrinting
                onClicked: tab.viewModel.testPrint()
            }
        }
    }

    SectionCard {
        objectName: "syncCard"
        Layout.fillWidth: true
        icon: "cloud_sync"
        accent: "#8B5CF6"
        title: "Cloud Synchronization"

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppIcon {
                name: tab.viewModel.syncUpToDate ? "check_circle" : "sync_problem"
                color: tab.viewModel.syncUpToDate ? tab.green : "#F59E0B"
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: "Sync Status"; color: tab.shades.secondaryText; font.pixelSize: 12 }
                Label { objectName: "syncStatusText"; text: tab.viewModel.syncStatusText; font.weight: Font.DemiBold; color: tab.shades.text }
                Label { objectName: "lastSyncText"; text: tab.viewModel.lastSyncText; color: tab.shades.secondaryText; font.pixelSize: 12 }
            }
            Item { Layout.fillWidth: true }
            ColumnLayout {
                spacing: 0
                Label { Layout.alignment: Qt.AlignRight; text: "PENDING"; color: tab.shades.secondaryText; font.pixelSize: 11 }
                Label {
                    objectName: "pendingCount"
                    Layout.alignment: Qt.AlignRight
                    text: tab.viewModel.pendingCount
                    font.pixelSize: 22
                    font.weight: Font.Bold
                    color: tab.shades.text
                }
                Label { Layout.alignment: Qt.AlignRight; text: "Transactions"; color: tab.shades.secondaryText; font.pixelSize: 11 }
            }
        }
        Button {
            objectName: "syncNow"
            Layout.fillWidth: true
            highlighted: true
            Material.accent: AppColors.primary
            enabled: !tab.viewModel.syncing
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                BusyIndicator { visible: tab.viewModel.syncing; running: visible; implicitWidth: 18; implicitHeight: 18 }
                AppIcon { visible: !tab.viewModel.syncing; name: "sync"; size: 18; color: "white" }
                Label { text: "Sync Now"; color: "white"; font.weight: Font.DemiBold }
                Item { Layout.fillWidth: true }
            }
            onClicked: tab.viewModel.syncNow()
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: tab.shades.divider }
        GridLayout {
            Layout.fillWidth: true
            columns: tab.narrow ? 1 : 2
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                // Filling, so the drop-down stands at the row's end beside them.
                Label { Layout.fillWidth: true; text: "Sync Interval"; font.weight: Font.DemiBold; color: tab.shades.text }
                Label {
                    Layout.fillWidth: true
                    text: "How often to auto-sync data"
                    color: tab.shades.secondaryText
                    font.pixelSize: 13
                }
            }
            ComboBox {
                objectName: "syncInterval"
                Layout.fillWidth: tab.narrow
                Layout.minimumWidth: 150
                model: tab.viewModel.syncIntervals
                currentIndex: tab.viewModel.syncIntervalIndex
                onActivated: index => tab.viewModel.chooseSyncInterval(index)
            }
        }
    }

    SectionCard {
        objectName: "preferencesCard"
        Layout.fillWidth: true
        icon: "tune"
        accent: "#F59E0B"
        title: "App Preferences"

        FieldLabel { label: "Language" }
        ComboBox {
            objectName: "language"
            Layout.fillWidth: true
            model: tab.viewModel.languages
            textRole: "label"
            valueRole: "code"
            currentIndex: tab.viewModel.languageIndex
            onActivated: index => tab.viewModel.chooseLanguage(index)
        }
        FieldLabel { label: "Data Retention" }
        ComboBox {
            id: retention
            objectName: "dataRetention"
            Layout.fillWidth: true
            model: tab.viewModel.retentionChoices
            currentIndex: tab.viewModel.retentionIndex
            onActivated: index => {
                currentIndex = Qt.binding(() => tab.viewModel.retentionIndex)
                cleanupQuestion.index = index
                cleanupQuestion.open()
            }
        }
        PreferenceToggle {
            title: "Offline Mode"
            description: "Continue billing even when the internet connection is lost. Data will sync automatically when back online."
            value: true
        }
        PreferenceToggle {
            title: "Voice Input"
            badge: "BETA"
            description: "Enable product search using voice commands. Supports English and Hindi (Hinglish)."
            value: false
        }
        InfoBox {
            title: "Need Help?"
            text: "If your hardware isn't connecting, try restarting the Quelmo Direvoridav app or re-pairing your Bluetooth device."
        }
    }

    // Shown on its own, the tab keeps to the top of its page.
    Item { Layout.fillHeight: true }

    // Nothing is deleted at the next start unless the owner says so here.
    AppDialog {
        id: cleanupQuestion
        objectName: "cleanupQuestion"
        property int index: -1
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, parent ? parent.width - 32 : 420)
        modal: true
        closePolicy: Popup.NoAutoClose
        title: "Data Retention"
        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            text: cleanupQuestion.index >= 0 ? tab.viewModel.retentionQuestion(cleanupQuestion.index) : ""
        }
        footer: DialogButtonBox {
            background: null
            Button { objectName: "cleanupNo"; text: "No"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { objectName: "cleanupYes"; text: "Yes"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: tab.viewModel.chooseRetention(index, true)
        onRejected: tab.viewModel.chooseRetention(index, false)
    }

    SnackBar {
        host: tab.viewModel.snackBar
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
    }
}
