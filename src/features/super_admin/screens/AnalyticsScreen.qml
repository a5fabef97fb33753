import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.design
import core.widgets
import features.super_admin

// "/super-admin/analytics": activity, growth, feature use and platforms.
Page {
    id: screen

    readonly property AnalyticsScreenModel viewModel: AnalyticsScreenModel {}

    header: ConsolePageHeader {
        title: "Analytics"
        onRefreshClicked: screen.viewModel.refresh()
    }

    component LiveTag: Label {
        text: "LIVE"
        color: "#2E7D32"
        font.pixelSize: 10
        font.bold: true
        padding: 3
        background: Rectangle { radius: 6; color: "#E8F5E9" }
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

            Label { text: "User Activity"; font.pixelSize: 20; font.bold: true }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: screen.viewModel.status === ScreenModel.Loading
                running: visible
            }
            Label {
                visible: screen.viewModel.status === ScreenModel.Failed
                text: screen.viewModel.errorText
                textFormat: Text.PlainText
                color: "#C62828"
            }
            GridLayout {
                id: grid
                objectName: "activityGrid"
                visible: screen.viewModel.status === ScreenModel.Ready
                Layout.fillWidth: true
                columns: screen.viewModel.activityColumns(column.width)
                columnSpacing: 12
                rowSpacing: 12
                Repeater {
                    model: screen.viewModel.activity
                    delegate: AppCard {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: (grid.width - (grid.columns - 1) * 12) / grid.columns / (grid.columns === 4 ? 1.5 : 1.6)
                        ColumnLayout {
                            anchors.centerIn: parent
                            width: parent.width
                            spacing: 2
                            AppIcon { Layout.alignment: Qt.AlignHCenter; name: modelData.icon; size: 20; color: modelData.colour }
                            Label {
                                objectName: "metricValue"
                                Layout.alignment: Qt.AlignHCenter
                                text: modelData.value
                                font.pixelSize: 20
                                font.bold: true
                                color: modelData.colour
                                fontSizeMode: Text.HorizontalFit
                            }
                            Label { Layout.alignment: Qt.AlignHCenter; text: modelData.label; font.pixelSize: 12; font.weight: Font.DemiBold }
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                Layout.maximumWidth: parent.width
                                text: modelData.caption
                                font.pixelSize: 9
                                color: "#757575"
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            Label { text: "User Growth"; font.pixelSize: 20; font.bold: true }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: screen.viewModel.growth
                    delegate: Rectangle {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 80
                        radius: 12
                        color: Qt.tint("#FFFFFF", "#26" + modelData.colour.substring(1))
                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: 12
                            AppIcon { name: modelData.icon; size: 28; color: modelData.colour }
                            ColumnLayout {
                                Label { text: modelData.value; font.pixelSize: 20; font.bold: true; color: modelData.colour }
                                Label { text: modelData.label; font.pixelSize: 12 }
                            }
                        }
                    }
                }
            }

            AppCard {
                objectName: "featureCard"
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 8
                    BusyIndicator {
                        Layout.alignment: Qt.AlignHCenter
                        visible: screen.viewModel.featuresStatus === ScreenModel.Loading
                        running: visible
                    }
                    Label {
                        visible: screen.viewModel.featuresStatus === ScreenModel.Failed
                        text: screen.viewModel.featuresError
                        textFormat: Text.PlainText
                        color: "#C62828"
                    }
                    ColumnLayout {
                        visible: screen.viewModel.featuresStatus === ScreenModel.Ready
                        Layout.fillWidth: true
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            Label { Layout.fillWidth: true; text: "Feature Usage"; font.pixelSize: 18; font.bold: true }
                            LiveTag {}
                        }
                        Label { text: "Billing, Menu, Khata from data · Reports & Settings not measured"; color: "#757575"; font.pixelSize: 12 }
                        Repeater {
                            model: screen.viewModel.features
                            delegate: ColumnLayout {
                                required property var modelData
                                objectName: "featureRow"
                                Layout.fillWidth: true
                                spacing: 4
                                RowLayout {
                                    Layout.fillWidth: true
                                    Label { Layout.fillWidth: true; text: modelData.label }
                                    Label {
                                        objectName: "featureShare"
                                        text: modelData.share
                                        font.bold: modelData.measured
                                        color: modelData.measured ? "#212121" : "#9E9E9E"
                                    }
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
            }

            AppCard {
                objectName: "platformCard"
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 8
                    BusyIndicator {
                        Layout.alignment: Qt.AlignHCenter
                        visible: screen.viewModel.platformsStatus === ScreenModel.Loading
                        running: visible
                    }
                    Label {
                        visible: screen.viewModel.platformsStatus === ScreenModel.Failed
                        text: screen.viewModel.platformsError
                        textFormat: Text.PlainText
                        color: "#C62828"
                    }
                    ColumnLayout {
                        visible: screen.viewModel.platformsStatus === ScreenModel.Ready && screen.viewModel.platforms.length === 0
                        Layout.alignment: Qt.AlignHCenter
                        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "devices"; size: 48; color: "#9E9E9E" }
                        Label { Layout.alignment: Qt.AlignHCenter; text: "No platform data yet"; color: "#757575" }
                        Label { Layout.alignment: Qt.AlignHCenter; text: "Platform info is recorded when users log in"; color: "#BDBDBD"; font.pixelSize: 12 }
                    }
                    ColumnLayout {
                        visible: screen.viewModel.platformsStatus === ScreenModel.Ready && screen.viewModel.platforms.length > 0
                        Layout.fillWidth: true
                        RowLayout {
                            Layout.fillWidth: true
                            Label { Layout.fillWidth: true; text: "Platform Distribution"; font.pixelSize: 18; font.bold: true }
                            LiveTag {}
                        }
                        Label { text: "Where users access the app from"; color: "#757575"; font.pixelSize: 12 }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 12
                            Repeater {
                                model: screen.viewModel.platforms
                                delegate: Rectangle {
                                    required property var modelData
                                    objectName: "platformTile"
                                    width: 100
                                    height: 96
                                    radius: 10
                                    color: Qt.rgba(Qt.color(modelData.colour).r, Qt.color(modelData.colour).g, Qt.color(modelData.colour).b, 0.1)
                                    ColumnLayout {
                                        anchors.centerIn: parent
                                        AppIcon { Layout.alignment: Qt.AlignHCenter; name: modelData.icon; size: 28; color: modelData.colour }
                                        Label { Layout.alignment: Qt.AlignHCenter; text: modelData.count; font.pixelSize: 20; font.bold: true; color: modelData.colour }
                                        Label { Layout.alignment: Qt.AlignHCenter; text: modelData.label; font.pixelSize: 11; color: "#757575" }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
