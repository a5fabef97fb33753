import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.design
import core.widgets
import features.super_admin

// "/super-admin/errors": health, the 30-day strip, filters and the grouped errors.
Page {
    id: screen

    readonly property ErrorsScreenModel viewModel: ErrorsScreenModel {}

    header: ConsolePageHeader {
        title: "Errors & Health"
        onRefreshClicked: screen.viewModel.refresh()
    }

    component FilterChip: Button {
        id: chip
        property string chipColour: "#5E35B1"
        checkable: false
        flat: !checked
        palette.buttonText: checked ? "white" : "#424242"
        background: Rectangle {
            radius: 14
            color: chip.checked ? chip.chipColour : "#EEEEEE"
        }
    }

    component MonoBox: ColumnLayout {
        id: box
        property string title
        property string body
        Layout.fillWidth: true
        spacing: 4
        Label { text: box.title; font.pixelSize: 11; font.bold: true; color: "#757575" }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(200, monoText.implicitHeight + 16)
            color: "#F5F5F5"
            radius: 4
            Flickable {
                anchors.fill: parent
                anchors.margins: 8
                contentHeight: monoText.implicitHeight
                clip: true
                Label {
                    id: monoText
                    width: parent.width
                    text: box.body
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font.family: "monospace"
                    font.pointSize: 10
                }
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 96
        clip: true

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 16

            // Health.
            BusyIndicator {
                visible: screen.viewModel.healthStatus === ScreenModel.Loading
                running: visible
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                objectName: "healthError"
                visible: screen.viewModel.healthStatus === ScreenModel.Failed
                text: screen.viewModel.healthError
                textFormat: Text.PlainText
                color: "#B71C1C"
                padding: 8
                background: Rectangle { color: "#FFEBEE"; radius: 12 }
            }
            Rectangle {
                objectName: "healthCard"
                visible: screen.viewModel.healthStatus === ScreenModel.Ready
                Layout.fillWidth: true
                implicitHeight: 88
                radius: 12
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: screen.viewModel.healthy ? "#43A047" : "#E53935" }
                    GradientStop { position: 1; color: screen.viewModel.healthy ? "#2E7D32" : "#B71C1C" }
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12
                    AppIcon { name: screen.viewModel.healthy ? "check_circle" : "warning"; size: 40; color: "white" }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Label {
                            objectName: "healthTitle"
                            text: screen.viewModel.healthy ? "System Healthy" : "Issues Detected"
                            color: "white"
                            font.pixelSize: 20
                            font.bold: true
                        }
                        Label { objectName: "healthLine"; text: screen.viewModel.healthLine; color: "white" }
                    }
                    ToolButton {
                        contentItem: AppIcon { name: "refresh"; size: 24; color: "white" }
                        ToolTip.visible: hovered
                        ToolTip.text: "Refresh"
                        onClicked: screen.viewModel.refresh()
                    }
                }
            }

            // The strip of days.
            AppCard {
                objectName: "trendCard"
                visible: screen.viewModel.trendStatus === ScreenModel.Ready && screen.viewModel.days.length > 0
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        AppIcon { name: "monitor_heart"; size: 20; color: "#5E35B1" }
                        Label { Layout.fillWidth: true; text: "Uptime (30 days)"; font.bold: true }
                        Label {
                            objectName: "shareBadge"
                            text: screen.viewModel.shareText
                            color: "white"
                            font.bold: true
                            padding: 4
                            background: Rectangle { radius: 8; color: screen.viewModel.shareColour }
                        }
                    }
                    Row {
                        id: strip
                        objectName: "dayStrip"
                        Layout.fillWidth: true
                        height: 32
                        spacing: 2
                        Repeater {
                            model: screen.viewModel.days
                            delegate: Rectangle {
                                required property var modelData
                                width: (strip.width - (screen.viewModel.days.length - 1) * 2) / screen.viewModel.days.length
                                height: 32
                                radius: 2
                                color: modelData.colour
                                HoverHandler { id: hover }
                                ToolTip.visible: hover.hovered
                                ToolTip.text: modelData.tip
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Label { text: "30 days ago"; font.pixelSize: 11; color: "#757575" }
                        Item { Layout.fillWidth: true }
                        Repeater {
                            model: [["0", "#2E7D32"], ["1–5", "#FFA000"], ["6+", "#C62828"]]
                            delegate: RowLayout {
                                required property var modelData
                                spacing: 4
                                Rectangle { implicitWidth: 10; implicitHeight: 10; color: modelData[1] }
                                Label { text: modelData[0]; font.pixelSize: 11 }
                            }
                        }
                        Item { Layout.fillWidth: true }
                        Label { text: "Today"; font.pixelSize: 11; color: "#757575" }
                    }
                }
            }

            // Filters.
            Flow {
                objectName: "filterBar"
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: [["All", ""], ["Android", "android"], ["Web", "web"], ["Windows", "windows"]]
                    delegate: FilterChip {
                        required property var modelData
                        objectName: "platform" + modelData[0]
                        text: modelData[0]
                        checked: screen.viewModel.platformFilter === modelData[1]
                        onClicked: screen.viewModel.choosePlatform(modelData[1])
                    }
                }
                Repeater {
                    model: [["Critical", "critical", "#C62828"], ["Error", "error", "#EF6C00"], ["Warning", "warning", "#FFA000"]]
                    delegate: FilterChip {
                        required property var modelData
                        objectName: "severity" + modelData[0]
                        text: modelData[0]
                        chipColour: modelData[2]
                        checked: screen.viewModel.severityFilter === modelData[1]
                        onClicked: screen.viewModel.chooseSeverity(modelData[1])
                    }
                }
                FilterChip {
                    objectName: "resolvedToggle"
                    text: screen.viewModel.resolvedChipText
                    checked: screen.viewModel.hideResolved
                    onClicked: screen.viewModel.toggleResolved()
                }
            }

            // The groups.
            BusyIndicator {
                visible: screen.viewModel.status === ScreenModel.Loading
                running: visible
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                objectName: "errorsError"
                visible: screen.viewModel.status === ScreenModel.Failed
                text: screen.viewModel.errorText
                textFormat: Text.PlainText
                color: "#B71C1C"
                padding: 8
                background: Rectangle { color: "#FFEBEE"; radius: 12 }
            }
            ColumnLayout {
                objectName: "noErrors"
                visible: screen.viewModel.status === ScreenModel.Ready && screen.viewModel.groups.length === 0
                Layout.alignment: Qt.AlignHCenter
                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "check_circle"; size: 48; color: "#43A047" }
                Label { Layout.alignment: Qt.AlignHCenter; text: "No errors found"; font.bold: true }
                Label { objectName: "noErrorsHint"; Layout.alignment: Qt.AlignHCenter; text: screen.viewModel.emptyHint; color: "#757575" }
            }
            Repeater {
                objectName: "errorCards"
                model: screen.viewModel.status === ScreenModel.Ready ? screen.viewModel.groups : []
                delegate: AppCard {
                    id: card
                    required property var modelData
                    required property int index
                    property bool open: false
                    objectName: "errorCard"
                    Layout.fillWidth: true
                    outline: card.modelData.resolved ? "#43A047" : "transparent"
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            AppIcon { name: card.modelData.severityIcon; size: 24; color: card.modelData.severityColour }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                RowLayout {
                                    Layout.fillWidth: true
                                    Label {
                                        objectName: "errorTitle"
                                        Layout.fillWidth: true
                                        text: card.modelData.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font.weight: Font.DemiBold
                                        font.strikeout: card.modelData.resolved
                                    }
                                    Label {
                                        objectName: "countBadge"
                                        visible: card.modelData.badge !== ""
                                        text: card.modelData.badge
                                        color: "white"
                                        font.pixelSize: 11
                                        padding: 3
                                        background: Rectangle { radius: 6; color: card.modelData.severityColour }
                                    }
                                    ToolButton {
                                        objectName: "copyButton"
                                        contentItem: AppIcon { name: "content_copy"; size: 16; color: "#616161" }
                                        ToolTip.visible: hovered
                                        ToolTip.text: "Copy error report"
                                        onClicked: screen.viewModel.copy(card.index)
                                    }
                                }
                                RowLayout {
                                    spacing: 4
                                    AppIcon { name: card.modelData.platformIcon; size: 14; color: card.modelData.platformColour }
                                    Label {
                                        font.pixelSize: 11
                                        color: "#757575"
                                        textFormat: Text.PlainText
                                        text: card.modelData.platform + " · "
                                    }
                                    Label {
                                        objectName: "errorRoute"
                                        visible: card.modelData.route !== ""
                                        // As wide as its text, narrower (cut) when the row is short.
                                        Layout.fillWidth: true
                                        Layout.maximumWidth: implicitWidth
                                        font.pixelSize: 11
                                        color: AppColors.primary
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        text: card.modelData.route
                                    }
                                    Label {
                                        font.pixelSize: 11
                                        color: "#757575"
                                        textFormat: Text.PlainText
                                        text: (card.modelData.route !== "" ? " · " : "") + card.modelData.timeAgo
                                              + (card.modelData.affectedUsers > 0 ? " · " : "")
                                    }
                                    AppIcon {
                                        visible: card.modelData.affectedUsers > 0
                                        name: "person"; size: 14; color: "#757575"
                                    }
                                    Label {
                                        objectName: "affectedUsers"
                                        visible: card.modelData.affectedUsers > 0
                                        font.pixelSize: 11
                                        color: "#757575"
                                        text: card.modelData.affectedUsers
                                    }
                                    Item { Layout.fillWidth: true }
                                }
                            }
                            ToolButton {
                                objectName: "expandButton"
                                contentItem: AppIcon { name: card.open ? "expand_less" : "expand_more"; size: 24 }
                                onClicked: card.open = !card.open
                            }
                        }
                        ColumnLayout {
                            objectName: "errorDetails"
                            visible: card.open
                            Layout.fillWidth: true
                            spacing: 6
                            Label {
                                visible: card.modelData.errorType !== ""
                                text: card.modelData.errorType
                                textFormat: Text.PlainText
                                color: card.modelData.severityColour
                                padding: 3
                                background: Rectangle { radius: 6; color: "#FAFAFA"; border.color: card.modelData.severityColour }
                            }
                            Repeater {
                                model: card.modelData.rows
                                delegate: RowLayout {
                                    required property var modelData
                                    objectName: "detailRow"
                                    Layout.fillWidth: true
                                    spacing: 6
                                    AppIcon { name: modelData.icon; size: 14; color: "#9E9E9E" }
                                    Label { Layout.preferredWidth: 80; text: modelData.label; font.pixelSize: 12; color: "#757575" }
                                    Label {
                                        Layout.fillWidth: true
                                        text: modelData.value
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font.pixelSize: 12
                                    }
                                }
                            }
                            MonoBox {
                                objectName: "widgetInfoBox"
                                visible: card.modelData.widgetInfo !== ""
                                title: "Widget Info"
                                body: card.modelData.widgetInfo
                            }
                            MonoBox {
                                objectName: "stackTraceBox"
                                visible: card.modelData.stackTrace !== ""
                                title: "Stack Trace"
                                body: card.modelData.stackTrace
                            }
                            Rectangle {
                                visible: card.modelData.hasUser
                                Layout.fillWidth: true
                                implicitHeight: userColumn.implicitHeight + 16
                                radius: 6
                                color: "#EDE7F6"
                                ColumnLayout {
                                    id: userColumn
                                    x: 8
                                    y: 8
                                    width: parent.width - 16
                                    spacing: 2
                                    RowLayout {
                                        AppIcon { name: "person"; size: 14; color: "#5E35B1" }
                                        Label { text: "User"; font.bold: true; font.pixelSize: 12 }
                                    }
                                    Label { visible: text !== ""; text: card.modelData.userEmail; textFormat: Text.PlainText; font.pixelSize: 12 }
                                    Label { objectName: "userShop"; visible: text !== ""; text: card.modelData.shopName; textFormat: Text.PlainText; font.pixelSize: 12 }
                                    Label {
                                        visible: text !== ""
                                        text: card.modelData.userId
                                        textFormat: Text.PlainText
                                        font.family: "monospace"
                                        font.pixelSize: 10
                                    }
                                }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Label {
                                    visible: card.modelData.resolved
                                    text: "Resolved"
                                    color: "#2E7D32"
                                    padding: 4
                                    background: Rectangle { radius: 8; color: "#E8F5E9" }
                                }
                                Button {
                                    objectName: "resolveButton"
                                    visible: !card.modelData.resolved
                                    flat: true
                                    text: card.modelData.resolveText
                                    palette.buttonText: "#2E7D32"
                                    onClicked: screen.viewModel.resolve(card.index)
                                }
                                Item { Layout.fillWidth: true }
                                Label { text: card.modelData.newestTime; font.pixelSize: 11; color: "#757575" }
                            }
                        }
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "cleanUpButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        contentItem: AppIcon { name: "delete_sweep"; size: 20; color: "white" }
        background: Rectangle { radius: 20; color: "#5E35B1" }
        ToolTip.visible: hovered
        ToolTip.text: "Clean up logs > 30 days"
        onClicked: cleanUpDialog.open()
    }

    AppDialog {
        id: cleanUpDialog
        objectName: "cleanUpDialog"
        font.capitalization: Font.MixedCase
        anchors.centerIn: parent
        modal: true
        title: "Clean Up Old Logs"
        Label { text: "Delete all error logs older than 30 days?" }
        footer: DialogButtonBox {
            background: null
            Button { objectName: "cleanUpCancel"; text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { objectName: "cleanUpDelete"; text: "Delete"; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: screen.viewModel.cleanUp()
    }

    SnackBar {
        host: screen.viewModel.snackBar
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
        z: 10
    }
}
