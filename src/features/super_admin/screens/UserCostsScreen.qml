import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.design
import core.widgets
import features.super_admin

// "/super-admin/user-costs": estimated cloud costs per account and in total.
Page {
    id: screen

    readonly property UserCostsScreenModel viewModel: UserCostsScreenModel {}

    header: ConsolePageHeader {
        title: "User Costs"
        onRefreshClicked: screen.viewModel.refresh()
    }

    component Figure: ColumnLayout {
        id: fig
        required property var modelData
        Layout.fillWidth: true
        spacing: 2
        AppIcon { visible: fig.modelData.icon !== ""; Layout.alignment: Qt.AlignHCenter; name: fig.modelData.icon; size: 20; color: fig.modelData.colour }
        Label { objectName: "figureValue"; Layout.alignment: Qt.AlignHCenter; text: fig.modelData.value; font.bold: true; color: fig.modelData.colour }
        Label { Layout.alignment: Qt.AlignHCenter; text: fig.modelData.label; font.pixelSize: 11; color: "#757575" }
    }

    component CostCard: AppCard {
        id: cost
        property string icon
        property string amount
        property string caption
        property string count
        property color colour
        Layout.fillWidth: true
        ColumnLayout {
            anchors.fill: parent
            AppIcon { name: cost.icon; size: 24; color: cost.colour }
            Label { objectName: "costAmount"; text: cost.amount; font.pixelSize: 24; font.bold: true; color: cost.colour }
            Label { text: cost.caption; font.pixelSize: 12 }
            Label { objectName: "costCount"; text: cost.count; font.pixelSize: 12; color: "#757575" }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Loading
        running: visible
    }
    Label {
        objectName: "costsError"
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Failed
        text: screen.viewModel.errorText
        textFormat: Text.PlainText
        color: "#C62828"
    }

    ColumnLayout {
        objectName: "costsEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 520)
        visible: screen.viewModel.status === ScreenModel.Empty
        spacing: 10
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "analytics"; size: 56; color: "#9E9E9E" }
        Label { Layout.alignment: Qt.AlignHCenter; text: "No usage data available"; font.pixelSize: 18; font.bold: true }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "#757575"
            text: "Per-user cost tracking requires usage instrumentation.\nView actual usage in the Firebase Console."
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            padding: 10
            color: "#0D47A1"
            text: "Firestore usage is visible in Firebase Console → Usage & Billing"
            background: Rectangle { radius: 8; color: "#E3F2FD" }
        }
        Button {
            objectName: "seedButton"
            Layout.alignment: Qt.AlignHCenter
            enabled: !screen.viewModel.seeding
            text: screen.viewModel.seeding ? "Seeding..." : "Seed Usage Data from Existing Users"
            icon.name: "media-playback-start"
            onClicked: screen.viewModel.seed()
        }
        Label {
            objectName: "seedResult"
            Layout.alignment: Qt.AlignHCenter
            visible: text !== ""
            text: screen.viewModel.seedResult
            textFormat: Text.PlainText
            color: text.startsWith("Error") ? "#C62828" : "#1B5E20"
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: screen.viewModel.status === ScreenModel.Ready
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 16

            GridLayout {
                objectName: "summaryCards"
                Layout.fillWidth: true
                columns: column.width > 600 ? 3 : 2
                columnSpacing: 12
                rowSpacing: 12
                CostCard {
                    Layout.columnSpan: column.width > 600 ? 1 : 2
                    icon: "attach_money"; colour: "#2E7D32"
                    amount: screen.viewModel.totals.totalCost ?? ""
                    caption: "Total Cost (This Month)"
                    count: screen.viewModel.totals.totalUsers ?? ""
                }
                CostCard {
                    icon: "admin_panel_settings"; colour: "#6A1B9A"
                    amount: screen.viewModel.totals.adminCost ?? ""
                    caption: "Admin Cost"
                    count: screen.viewModel.totals.adminUsers ?? ""
                }
                CostCard {
                    icon: "people"; colour: "#1565C0"
                    amount: screen.viewModel.totals.userCost ?? ""
                    caption: "Regular Users"
                    count: screen.viewModel.totals.regularUsers ?? ""
                }
            }

            AppCard {
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.fill: parent
                    Label { text: "Total Operations & Bandwidth"; font.bold: true; font.pixelSize: 16 }
                    RowLayout {
                        Layout.fillWidth: true
                        Repeater { model: screen.viewModel.operations.slice(0, 3); delegate: Figure {} }
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: "#E0E0E0" }
                    RowLayout {
                        Layout.fillWidth: true
                        Repeater { model: screen.viewModel.operations.slice(3, 6); delegate: Figure {} }
                    }
                }
            }

            RowLayout {
                AppIcon { name: "people"; size: 20 }
                Label { text: "Per User Breakdown"; font.bold: true; font.pixelSize: 16 }
            }
            AppCard {
                visible: screen.viewModel.users.length === 0
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.centerIn: parent
                    AppIcon { Layout.alignment: Qt.AlignHCenter; name: "hourglass_empty"; size: 32; color: "#9E9E9E" }
                    Label { text: "No usage data yet" }
                    Label { text: "Usage will appear as users interact with the app"; color: "#757575"; font.pixelSize: 12 }
                }
            }
            Repeater {
                model: screen.viewModel.users
                delegate: AppCard {
                    id: account
                    required property var modelData
                    objectName: "userCostCard"
                    Layout.fillWidth: true
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            AppIcon {
                                name: account.modelData.isAdmin ? "admin_panel_settings" : "person"
                                size: 24
                                color: account.modelData.isAdmin ? "#6A1B9A" : "#1565C0"
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                Label {
                                    objectName: "accountName"
                                    Layout.fillWidth: true
                                    text: account.modelData.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.bold: true
                                }
                                Label {
                                    visible: account.modelData.isAdmin
                                    text: "ADMIN"
                                    font.pixelSize: 10
                                    color: "white"
                                    padding: 2
                                    background: Rectangle { radius: 4; color: "#6A1B9A" }
                                }
                            }
                            ColumnLayout {
                                Label { objectName: "accountCost"; Layout.alignment: Qt.AlignRight; text: account.modelData.cost; font.bold: true }
                                Label { Layout.alignment: Qt.AlignRight; text: "est. cost"; font.pixelSize: 11; color: "#757575" }
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Repeater { model: account.modelData.first; delegate: Figure {} }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Repeater { model: account.modelData.second; delegate: Figure {} }
                        }
                        Label { text: "Cost Breakdown"; font.pixelSize: 12; font.bold: true }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 6
                            Repeater {
                                model: account.modelData.chips
                                delegate: Label {
                                    required property var modelData
                                    objectName: "costChip"
                                    text: modelData.text
                                    font.pixelSize: 11
                                    padding: 4
                                    background: Rectangle { radius: 8; color: "#F1F8E9" }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
