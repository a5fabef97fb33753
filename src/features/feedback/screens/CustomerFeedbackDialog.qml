import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.widgets
import features.feedback

// The read-only history of one guest: every entry found for the tapped one, newest first, each
// laid out like the form the guest filled in. showCustomerFeedbackDialog(entry) opens it.
AppDialog {
    id: dialog
    objectName: "customerFeedbackDialog"

    property CustomerFeedbackDialogModel viewModel: null

    // The history holder lives while the dialog is open.
    function showCustomerFeedbackDialog(entry) {
        if (viewModel)
            viewModel.destroy()
        viewModel = history.createObject(dialog, { entry: entry })
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(640 + 48, parent ? parent.width - 32 : 640)
    height: parent ? parent.height * 0.6 + 140 : 480
    title: viewModel ? viewModel.title : ""
    onClosed: {
        viewModel.destroy()
        viewModel = null
    }

    Component {
        id: history
        CustomerFeedbackDialogModel {}
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        Label {
            objectName: "feedbackMatchLine"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: dialog.viewModel ? dialog.viewModel.matchLine : ""
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: dialog.viewModel && dialog.viewModel.status === ScreenModel.Loading
            running: visible
        }
        ColumnLayout {
            Layout.fillWidth: true
            visible: dialog.viewModel && dialog.viewModel.status === ScreenModel.Failed
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: dialog.viewModel ? dialog.viewModel.errorText : ""
                color: "#C62828"
            }
            Button {
                text: "Retry"
                icon.name: "refresh"
                onClicked: dialog.viewModel.retry()
            }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            visible: dialog.viewModel && dialog.viewModel.status === ScreenModel.Empty
            text: "No feedback found"
        }
        Label {
            objectName: "feedbackCount"
            visible: dialog.viewModel && dialog.viewModel.status === ScreenModel.Ready
            text: dialog.viewModel ? dialog.viewModel.countText : ""
            font.bold: true
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: dialog.viewModel && dialog.viewModel.status === ScreenModel.Ready
            clip: true
            spacing: 8
            model: dialog.viewModel ? dialog.viewModel.cards : null
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: card
                required property var record
                width: ListView.view.width
                implicitHeight: cardColumn.implicitHeight + 24
                radius: 12
                color: "#FFFFFF"
                border.width: 1
                border.color: "#E2E8F0"
                ColumnLayout {
                    id: cardColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 8
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: band.implicitHeight + 16
                        radius: 8
                        color: "#EEF2FF"
                        ColumnLayout {
                            id: band
                            anchors.centerIn: parent
                            spacing: 2
                            AppIcon { Layout.alignment: Qt.AlignHCenter; name: "star"; size: 20; color: "#FFB300" }
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                text: dialog.viewModel ? dialog.viewModel.restaurantTitle : ""
                                textFormat: Text.PlainText
                                font.bold: true
                            }
                            Label { Layout.alignment: Qt.AlignHCenter; text: "Your feedback helps us improve every visit."; font.pixelSize: 12 }
                        }
                    }
                    Label { text: "Submitted feedback - read only"; font.pixelSize: 12; color: "#64748B" }
                    Label { text: card.record.submittedAt; font.pixelSize: 12; color: "#64748B" }
                    SubmittedField { label: "Your name"; value: card.record.name }
                    SubmittedField { label: "Phone number (optional)"; value: card.record.phone }
                    Repeater {
                        model: card.record.ratings
                        delegate: ColumnLayout {
                            id: rating
                            required property var modelData
                            Layout.fillWidth: true
                            Accessible.name: modelData.spoken
                            RowLayout {
                                Label { Layout.fillWidth: true; text: rating.modelData.label }
                                Label { objectName: "submittedRating"; text: rating.modelData.text; font.bold: true }
                            }
                            Slider {
                                Layout.fillWidth: true
                                visible: rating.modelData.valid
                                enabled: false
                                from: 1
                                to: 5
                                stepSize: 0.5
                                value: rating.modelData.value
                            }
                            Row {
                                visible: rating.modelData.valid
                                Repeater {
                                    model: rating.modelData.stars
                                    AppIcon {
                                        required property string modelData
                                        name: modelData === "full" ? "star" : modelData === "half" ? "star_half" : "star_border"
                                        size: 18
                                        color: "#FFB300"
                                    }
                                }
                            }
                        }
                    }
                    SubmittedField { objectName: "submittedTopic"; label: "What would you like to comment on?"; value: card.record.topic }
                    SubmittedField { objectName: "submittedReason"; label: "Reason for your rating"; value: card.record.comment }
                    Rectangle { Layout.fillWidth: true; height: 1; color: "#E2E8F0" }
                    Label { text: card.record.overall; font.bold: true }
                    TextEdit {
                        visible: text.length > 0
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        text: card.record.orderLine
                    }
                    TextEdit {
                        visible: text.length > 0
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        text: card.record.billLine
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        background: null
        Button {
            text: "Close"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }

    component SubmittedField: Rectangle {
        id: field
        property string label: ""
        property string value: ""
        Layout.fillWidth: true
        implicitHeight: fieldColumn.implicitHeight + 16
        radius: 6
        color: "transparent"
        border.width: 1
        border.color: "#CBD5E1"
        ColumnLayout {
            id: fieldColumn
            x: 10
            y: 8
            width: parent.width - 20
            spacing: 2
            Label { text: field.label; font.pixelSize: 11; color: "#64748B" }
            TextEdit {
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: field.value
            }
        }
    }
}
