import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.design
import core.widgets
import features.super_admin

// "/super-admin/performance": quality figures of the last 24 hours.
Page {
    id: screen

    readonly property PerformanceScreenModel viewModel: PerformanceScreenModel {}

    header: ConsolePageHeader {
        title: "Performance"
        refreshTip: "Refresh data"
        onRefreshClicked: screen.viewModel.refresh()
    }

    component SectionHeader: RowLayout {
        id: section
        property string icon
        property color colour
        property string title
        spacing: 8
        Rectangle {
            width: 32; height: 32; radius: 8
            color: Qt.tint("#FFFFFF", Qt.rgba(section.colour.r, section.colour.g, section.colour.b, 0.15))
            AppIcon { anchors.centerIn: parent; name: section.icon; size: 20; color: section.colour }
        }
        Label { text: section.title; font.pixelSize: 18; font.bold: true }
    }

    component LoadingCard: AppCard {
        Layout.fillWidth: true
        implicitHeight: 80
        BusyIndicator { anchors.centerIn: parent; running: parent.visible }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 16

            LoadingCard { visible: screen.viewModel.status === ScreenModel.Loading }
            Label {
                visible: screen.viewModel.status === ScreenModel.Failed
                text: screen.viewModel.errorText
                textFormat: Text.PlainText
                color: "#C62828"
            }
            GridLayout {
                id: overview
                objectName: "overviewCards"
                visible: screen.viewModel.status === ScreenModel.Ready
                Layout.fillWidth: true
                columns: screen.viewModel.overviewColumns(column.width)
                columnSpacing: 12
                rowSpacing: 12
                Repeater {
                    model: screen.viewModel.cards
                    delegate: Rectangle {
                        required property var modelData
                        objectName: "overviewCard"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 110
                        radius: 12
                        // A light tint of the band's colour ("#AARRGGBB").
                        color: modelData.filled ? modelData.colour : Qt.tint("#FFFFFF", "#26" + modelData.colour.substring(1))
                        ColumnLayout {
                            anchors.centerIn: parent
                            AppIcon {
                                Layout.alignment: Qt.AlignHCenter
                                name: modelData.icon; size: 28
                                color: modelData.filled ? "white" : modelData.colour
                            }
                            Label {
                                objectName: "overviewValue"
                                Layout.alignment: Qt.AlignHCenter
                                text: modelData.value
                                font.pixelSize: 24
                                font.bold: true
                                color: modelData.filled ? "white" : modelData.colour
                            }
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                text: modelData.label
                                font.pixelSize: 12
                                color: modelData.filled ? "white" : "#616161"
                            }
                        }
                    }
                }
            }

            SectionHeader { icon: "speed"; colour: "#1565C0"; title: "Screen Performance" }
            LoadingCard { visible: screen.viewModel.screensStatus === ScreenModel.Loading }
            AppCard {
                objectName: "screenCard"
                visible: screen.viewModel.screensStatus === ScreenModel.Ready
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 8
                    ColumnLayout {
                        visible: screen.viewModel.screens.length === 0
                        Layout.alignment: Qt.AlignHCenter
                        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "hourglass_empty"; size: 32; color: "#9E9E9E" }
                        Label { Layout.alignment: Qt.AlignHCenter; text: "No screen data yet" }
                        Label { Layout.alignment: Qt.AlignHCenter; text: "Data will appear as users navigate the app"; color: "#757575"; font.pixelSize: 12 }
                    }
                    RowLayout {
                        visible: screen.viewModel.screens.length > 0
                        Layout.fillWidth: true
                        Label { Layout.fillWidth: true; text: screen.viewModel.screensHeader; color: "#757575" }
                        Label { text: "LIVE"; color: "white"; font.pixelSize: 10; font.bold: true; padding: 3; background: Rectangle { radius: 4; color: "#1565C0" } }
                    }
                    Repeater {
                        model: screen.viewModel.screens
                        delegate: ColumnLayout {
                            required property var modelData
                            objectName: "screenRow"
                            Layout.fillWidth: true
                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.fillWidth: true; text: modelData.name; textFormat: Text.PlainText }
                                Label { objectName: "screenBadge"; text: modelData.label; color: "white"; font.pixelSize: 10; padding: 3; background: Rectangle { radius: 4; color: modelData.colour } }
                                Label { text: modelData.ms; color: modelData.colour; font.bold: true }
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                height: 8
                                radius: 4
                                color: "#EEEEEE"
                                Rectangle { width: parent.width * modelData.fill; height: 8; radius: 4; color: modelData.colour }
                            }
                        }
                    }
                }
            }

            SectionHeader { icon: "wifi"; colour: "#2E7D32"; title: "Network Health" }
            LoadingCard { visible: screen.viewModel.networkStatus === ScreenModel.Loading }
            AppCard {
                objectName: "networkCard"
                visible: screen.viewModel.networkStatus === ScreenModel.Ready
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 8
                    ColumnLayout {
                        visible: screen.viewModel.operations.length === 0
                        Layout.alignment: Qt.AlignHCenter
                        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "cloud_off"; size: 32; color: "#9E9E9E" }
                        Label { Layout.alignment: Qt.AlignHCenter; text: "No network data yet" }
                        Label { Layout.alignment: Qt.AlignHCenter; text: "Data will appear as API calls are made"; color: "#757575"; font.pixelSize: 12 }
                    }
                    RowLayout {
                        visible: screen.viewModel.operations.length > 0
                        Layout.fillWidth: true
                        Label { Layout.fillWidth: true; text: screen.viewModel.networkHeader; color: "#757575" }
                        Label { text: "LIVE"; color: "white"; font.pixelSize: 10; font.bold: true; padding: 3; background: Rectangle { radius: 4; color: "#2E7D32" } }
                    }
                    Repeater {
                        model: screen.viewModel.operations
                        delegate: RowLayout {
                            required property var modelData
                            objectName: "networkRow"
                            Layout.fillWidth: true
                            spacing: 10
                            Rectangle {
                                width: 36; height: 36; radius: 8; color: "#EEEEEE"
                                AppIcon { anchors.centerIn: parent; name: modelData.icon; size: 20; color: "#616161" }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label { text: modelData.type; textFormat: Text.PlainText; font.bold: true }
                                Label { text: modelData.calls; font.pixelSize: 11; color: "#757575" }
                            }
                            ColumnLayout {
                                spacing: 0
                                RowLayout {
                                    AppIcon { name: "timer"; size: 14; color: modelData.latencyColour }
                                    Label { text: modelData.latency; color: modelData.latencyColour }
                                }
                                RowLayout {
                                    AppIcon { name: "check_circle"; size: 14; color: modelData.rateColour }
                                    Label { text: modelData.rate; color: modelData.rateColour }
                                }
                            }
                        }
                    }
                }
            }

            SectionHeader { icon: "timeline"; colour: "#EF6C00"; title: "Recent Breadcrumbs" }
            AppCard {
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.centerIn: parent
                    AppIcon { Layout.alignment: Qt.AlignHCenter; name: "timeline"; size: 32; color: "#9E9E9E" }
                    Label { Layout.alignment: Qt.AlignHCenter; text: "No breadcrumbs recorded" }
                    Label { Layout.alignment: Qt.AlignHCenter; text: "Breadcrumbs track user actions for debugging"; color: "#757575"; font.pixelSize: 12 }
                }
            }
        }
    }
}
