import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.routing
import core.widgets
import features.super_admin

// "/super-admin/users/:id": one store account, read only.
Page {
    id: screen
    font.capitalization: Font.MixedCase

    property string accountId: ""
    readonly property UserDetailScreenModel viewModel: UserDetailScreenModel { accountId: screen.accountId }
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool sideBySide: screen.viewModel.sideBySide(windowWidth)

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                Accessible.name: "Back"
                contentItem: AppIcon { name: "arrow_back"; color: Material.foreground }
                onClicked: Navigator.go(SuperAdminRoutes.users)
            }
            Label { Layout.fillWidth: true; text: "User Details"; font.pixelSize: 20 }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Loading
        running: visible
    }
    Label {
        objectName: "detailNotice"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        visible: screen.viewModel.notice.length > 0
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        text: screen.viewModel.notice
    }

    Flickable {
        anchors.fill: parent
        visible: screen.viewModel.status === ScreenModel.Ready
        contentHeight: cards.implicitHeight + 32
        clip: true
        GridLayout {
            id: cards
            objectName: "detailCards"
            x: 16
            y: 16
            width: parent.width - 32
            columns: screen.sideBySide ? 2 : 1
            columnSpacing: 16
            rowSpacing: 16

            AppCard {
                objectName: "profileCard"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 1
                ColumnLayout {
                    width: parent.width
                    spacing: 8
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 80
                        implicitHeight: 80
                        radius: 40
                        color: "#1E3A8A"
                        Label {
                            anchors.centerIn: parent
                            text: screen.viewModel.initial
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 32
                        }
                    }
                    Label {
                        objectName: "detailShopName"
                        Layout.alignment: Qt.AlignHCenter
                        text: screen.viewModel.shopName
                        textFormat: Text.PlainText
                        font.pixelSize: 20
                        font.bold: true
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: screen.viewModel.ownerName
                        textFormat: Text.PlainText
                        color: "#757575"
                    }
                    Repeater {
                        model: screen.viewModel.infoRows
                        delegate: RowLayout {
                            id: info
                            required property var modelData
                            objectName: "infoRow"
                            Layout.fillWidth: true
                            AppIcon { name: info.modelData.icon; size: 18; color: "#9E9E9E" }
                            Label {
                                objectName: "infoText"
                                Layout.fillWidth: true
                                text: info.modelData.text
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
            AppCard {
                objectName: "activityCard"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 1
                ColumnLayout {
                    width: parent.width
                    Label { text: "Activity"; font.bold: true; font.pixelSize: 16 }
                    Repeater {
                        model: screen.viewModel.activityRows
                        delegate: RowLayout {
                            id: activity
                            required property var modelData
                            objectName: "activityRow"
                            Layout.fillWidth: true
                            Rectangle { implicitWidth: 8; implicitHeight: 8; radius: 4; color: activity.modelData.dot }
                            Label { Layout.fillWidth: true; text: activity.modelData.label; color: "#757575" }
                            Label {
                                objectName: "activityValue"
                                text: activity.modelData.value
                                textFormat: Text.PlainText
                                font.weight: Font.Medium
                            }
                        }
                    }
                }
            }
        }
    }
}
