import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.design
import core.widgets
import features.super_admin

// "/super-admin/nps": the in-app survey's results.
Page {
    id: screen

    readonly property NpsScreenModel viewModel: NpsScreenModel {}

    header: ConsolePageHeader {
        title: "NPS Survey Results"
        onRefreshClicked: screen.viewModel.refresh()
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Loading
        running: visible
    }
    Label {
        objectName: "npsError"
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Failed
        text: screen.viewModel.errorText
        textFormat: Text.PlainText
        color: "#C62828"
    }
    ColumnLayout {
        objectName: "npsEmpty"
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Empty
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "sentiment_neutral"; size: 56; color: "#9E9E9E" }
        Label { Layout.alignment: Qt.AlignHCenter; text: "No NPS responses yet"; font.bold: true }
        Label { Layout.alignment: Qt.AlignHCenter; text: "Responses appear after eligible users submit the survey."; color: "#757575" }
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

            RowLayout {
                objectName: "npsSummary"
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: screen.viewModel.summary
                    delegate: AppCard {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        ColumnLayout {
                            anchors.fill: parent
                            AppIcon { name: modelData.icon; size: 24; color: modelData.colour }
                            Label { objectName: "metricValue"; text: modelData.value; font.pixelSize: 28; font.bold: true; color: modelData.colour }
                            Label { text: modelData.label; font.pixelSize: 12; font.weight: Font.DemiBold }
                            Label { objectName: "metricCaption"; text: modelData.caption; font.pixelSize: 11; color: "#757575" }
                        }
                    }
                }
            }

            AppCard {
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 8
                    Label { text: "Score Distribution"; font.bold: true; font.pixelSize: 16 }
                    Flow {
                        spacing: 12
                        Repeater {
                            model: [["Detractors (0–6)", "#C62828"], ["Passives (7–8)", "#EF6C00"], ["Promoters (9–10)", "#2E7D32"]]
                            delegate: Row {
                                required property var modelData
                                spacing: 4
                                Rectangle { width: 10; height: 10; color: modelData[1]; anchors.verticalCenter: parent.verticalCenter }
                                Label { text: modelData[0]; font.pixelSize: 11 }
                            }
                        }
                    }
                    RowLayout {
                        id: columnsRow
                        Layout.fillWidth: true
                        Layout.preferredHeight: 150
                        spacing: 4
                        Repeater {
                            model: screen.viewModel.bars
                            delegate: ColumnLayout {
                                required property var modelData
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                Layout.alignment: Qt.AlignBottom
                                spacing: 2
                                Label { Layout.alignment: Qt.AlignHCenter; text: modelData.count; font.pixelSize: 10 }
                                Rectangle {
                                    objectName: "scoreBar"
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: modelData.height
                                    radius: 2
                                    color: modelData.colour
                                }
                                Label { Layout.alignment: Qt.AlignHCenter; text: modelData.score; font.pixelSize: 11 }
                            }
                        }
                    }
                }
            }

            AppCard {
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.fill: parent
                    Label { objectName: "responsesTitle"; text: screen.viewModel.responsesTitle; font.bold: true; font.pixelSize: 16 }
                    Repeater {
                        model: screen.viewModel.responses
                        delegate: RowLayout {
                            required property var modelData
                            objectName: "responseRow"
                            Layout.fillWidth: true
                            spacing: 10
                            Rectangle {
                                width: 32; height: 32; radius: 16
                                color: Qt.tint("#FFFFFF", "#26" + modelData.colour.substring(1))
                                Label { anchors.centerIn: parent; text: modelData.score; color: modelData.colour; font.bold: true }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label { objectName: "responseUser"; text: modelData.userId; textFormat: Text.PlainText }
                                Label { objectName: "responseDate"; text: modelData.date; font.pixelSize: 11; color: "#757575" }
                            }
                            Label {
                                text: modelData.band
                                color: modelData.colour
                                font.pixelSize: 11
                                padding: 3
                                background: Rectangle { radius: 8; color: "transparent"; border.color: modelData.colour }
                            }
                        }
                    }
                }
            }
        }
    }
}
