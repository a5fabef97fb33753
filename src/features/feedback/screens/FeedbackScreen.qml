import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.feedback

// "/feedback": the averages and the newest feedback with star rows.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property FeedbackScreenModel viewModel: FeedbackScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        Label { anchors.verticalCenter: parent.verticalCenter; x: 16; text: "QR Feedback"; font.pixelSize: 20; font.bold: true }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        AppCard {
            objectName: "feedbackAverages"
            padding: 0
            Layout.fillWidth: true
            visible: screen.viewModel.averages.food !== undefined
            implicitHeight: 84
            RowLayout {
                anchors.fill: parent
                Repeater {
                    model: [["Food", "food"], ["Service", "service"], ["Ambiance", "ambiance"], ["Overall", "overall"]]
                    delegate: ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: screen.viewModel.averages[parent.modelData[1]] || "0.0"
                            font.pixelSize: 24
                            font.bold: true
                            color: screen.shades.text
                        }
                        Label { Layout.alignment: Qt.AlignHCenter; text: parent.modelData[0]; font.pixelSize: 12; color: screen.shades.secondaryText }
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator {
                anchors.centerIn: parent
                visible: screen.viewModel.status === ScreenModel.Loading
                running: visible
            }
            Label {
                objectName: "feedbackListNotice"
                anchors.centerIn: parent
                visible: screen.viewModel.status === ScreenModel.Failed || screen.viewModel.status === ScreenModel.Empty
                text: screen.viewModel.status === ScreenModel.Failed ? screen.viewModel.errorText : "No feedback yet"
                textFormat: Text.PlainText
                color: screen.shades.secondaryText
            }
            ListView {
                anchors.fill: parent
                visible: screen.viewModel.status === ScreenModel.Ready
                clip: true
                spacing: 8
                model: screen.viewModel.rows
                delegate: Rectangle {
                    id: card
                    required property var record
                    width: ListView.view.width
                    implicitHeight: row.implicitHeight + 24
                    radius: 12
                    color: screen.shades.card
                    RowLayout {
                        id: row
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 12
                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: 20
                            color: "#4F46E5"
                            Label { anchors.centerIn: parent; text: card.record.meanWhole; color: "white"; font.bold: true }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label { text: card.record.name; textFormat: Text.PlainText; font.bold: true; color: screen.shades.text }
                            RowLayout {
                                spacing: 4
                                Stars { value: card.record.foodStars }
                                Label { text: "Food"; font.pixelSize: 12; color: screen.shades.secondaryText }
                                Item { implicitWidth: 8 }
                                Stars { value: card.record.serviceStars }
                                Label { text: "Service"; font.pixelSize: 12; color: screen.shades.secondaryText }
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: text.length > 0
                                text: card.record.comments
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: 12
                                color: screen.shades.secondaryText
                            }
                        }
                    }
                    signal clicked()
                    onClicked: feedbackDialog.showCustomerFeedbackDialog(card.record.entry)
                    TapHandler { onTapped: card.clicked() }
                }
            }
        }
    }

    component Stars: Row {
        id: stars
        property var value: []
        Repeater {
            model: stars.value
            AppIcon {
                required property string modelData
                name: modelData === "full" ? "star" : modelData === "half" ? "star_half" : "star_border"
                size: 14
                color: "#FFB300"
            }
        }
    }

    CustomerFeedbackDialog { id: feedbackDialog }
}
