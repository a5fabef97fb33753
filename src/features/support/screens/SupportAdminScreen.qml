import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import core.routing
import features.support

// "/super-admin/support": every store's tickets with a status filter.
Page {
    id: screen

    readonly property SupportAdminScreenModel viewModel: SupportAdminScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    font.family: AppTypography.family
    background: Rectangle { color: screen.shades.scaffold }

    header: ColumnLayout {
        spacing: 0
        ConsolePageHeader {
            Layout.fillWidth: true
            title: "Support Tickets"
            refreshable: false
        }
        Flow {
            Layout.fillWidth: true
            padding: 8
            spacing: 8
            Repeater {
                model: screen.viewModel.filters
                delegate: Button {
                    required property var modelData
                    objectName: "adminFilter_" + (modelData.value || "all")
                    checkable: true
                    checked: screen.viewModel.filter === modelData.value
                    flat: !checked
                    text: modelData.label
                    onClicked: screen.viewModel.choose(modelData.value)
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Loading
        running: visible
    }
    Label {
        objectName: "inboxError"
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Failed
        text: screen.viewModel.errorText
        textFormat: Text.PlainText
        color: "#C62828"
    }
    ColumnLayout {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Empty
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "inbox"; size: 64; color: "#BDBDBD" }
        Label {
            objectName: "inboxEmpty"
            Layout.alignment: Qt.AlignHCenter
            text: screen.viewModel.emptyText
            font.pixelSize: 16
        }
    }
    ListView {
        objectName: "adminTicketList"
        anchors.fill: parent
        anchors.margins: 12
        visible: screen.viewModel.status === ScreenModel.Ready
        spacing: 6
        clip: true
        model: screen.viewModel.tickets
        delegate: ItemDelegate {
            id: tile
            required property var record
            readonly property bool unread: tile.record.unreadAdmin > 0
            objectName: "adminTicketTile"
            width: ListView.view.width
            onClicked: Navigator.push("/super-admin/support/" + tile.record.id)
            background: Rectangle {
                radius: 12
                color: screen.shades.card
                border.color: tile.unread ? AppColors.primary : screen.shades.divider
                border.width: tile.unread ? 2 : 1
            }
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    implicitWidth: 4
                    implicitHeight: 48
                    radius: 2
                    color: tile.record.priorityColor
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        Rectangle { visible: tile.unread; implicitWidth: 8; implicitHeight: 8; radius: 4; color: AppColors.primary }
                        Label {
                            Layout.fillWidth: true
                            text: tile.record.subject
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.weight: tile.unread ? Font.Bold : Font.DemiBold
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: tile.record.storeName + " • " + tile.record.storeEmail
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: screen.shades.secondaryText
                    }
                    Label {
                        Layout.fillWidth: true
                        text: tile.record.lastMessage
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: screen.shades.secondaryText
                    }
                    Row {
                        spacing: 4
                        Repeater {
                            model: tile.record.tags.slice(0, 3)
                            delegate: Label {
                                required property string modelData
                                text: modelData
                                textFormat: Text.PlainText
                                font.pixelSize: 11
                                padding: 2
                                background: Rectangle { radius: 4; color: screen.shades.divider }
                            }
                        }
                    }
                }
                ColumnLayout {
                    spacing: 4
                    Label {
                        Layout.alignment: Qt.AlignRight
                        text: tile.record.statusLabel
                        color: tile.record.statusColor
                        padding: 4
                        leftPadding: 10
                        rightPadding: 10
                        background: Rectangle {
                            radius: height / 2
                            color: Qt.rgba(tile.record.statusColor.r, tile.record.statusColor.g, tile.record.statusColor.b, 0.1)
                            border.color: tile.record.statusColor
                        }
                    }
                    Label {
                        Layout.alignment: Qt.AlignRight
                        text: tile.record.age
                        font.pixelSize: 11
                        color: screen.shades.secondaryText
                    }
                }
            }
        }
    }
}
