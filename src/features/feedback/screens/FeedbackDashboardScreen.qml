import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.feedback

// "/feedback-dashboard": the averages, the newest feedback live, and the feedback QR code.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property FeedbackDashboardScreenModel viewModel: FeedbackDashboardScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool wide: ResponsiveHelper.isDesktop(width)

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        visible: !screen.wide
        height: visible ? implicitHeight : 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            Label { Layout.fillWidth: true; text: "QR Feedback"; font.pixelSize: 20; font.bold: true }
            ToolButton {
                objectName: "generateQrAction"
                contentItem: AppIcon { name: "qr_code"; size: 22; color: screen.shades.text }
                ToolTip.visible: hovered
                ToolTip.text: "Generate QR Code"
                onClicked: screen.openQr()
            }
        }
    }

    function openQr() {
        if (viewModel.showFeedbackQrCode())
            qrDialog.open()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                visible: screen.wide || !screen.viewModel.averagesLoading
                Label {
                    Layout.fillWidth: true
                    text: screen.viewModel.averagesLoading ? "" : "Average Ratings"
                    font.pixelSize: 20
                    font.bold: true
                    color: screen.shades.text
                }
                Button {
                    objectName: "generateQrButton"
                    visible: screen.wide
                    highlighted: true
                    contentItem: RowLayout {
                        spacing: 6
                        AppIcon { name: "qr_code"; size: 20; color: "white" }
                        Label { text: "Generate QR Code"; color: "white"; font.bold: true }
                    }
                    onClicked: screen.openQr()
                }
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: screen.viewModel.averagesLoading
                running: visible
            }
            RowLayout {
                Layout.fillWidth: true
                visible: !screen.viewModel.averagesLoading && screen.viewModel.averages.food !== undefined
                spacing: 12
                RatingCard { objectName: "foodAverage"; label: "Food"; value: screen.viewModel.averages.food || "0.0" }
                RatingCard { objectName: "serviceAverage"; label: "Service"; value: screen.viewModel.averages.service || "0.0" }
                RatingCard { objectName: "ambianceAverage"; label: "Ambiance"; value: screen.viewModel.averages.ambiance || "0.0" }
            }
            Rectangle {
                Layout.fillWidth: true
                visible: !screen.viewModel.averagesLoading && screen.viewModel.averages.overall !== undefined
                implicitHeight: 56
                radius: 12
                color: screen.Material.theme === Material.Dark ? "#1E3A5F" : "#DCE8FF"
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    Label { Layout.fillWidth: true; text: "Overall"; font.bold: true; color: screen.shades.text }
                    AppIcon { name: "star"; size: 20; color: "#FFB300" }
                    Label {
                        objectName: "overallAverage"
                        text: (screen.viewModel.averages.overall || "0.0") + " / 5"
                        font.bold: true
                        color: screen.shades.text
                    }
                }
            }
            Label {
                text: "Recent Feedback"
                font.pixelSize: 18
                font.bold: true
                color: screen.shades.text
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: screen.viewModel.status === ScreenModel.Loading
                running: visible
            }
            Label {
                objectName: "feedbackError"
                Layout.fillWidth: true
                visible: screen.viewModel.status === ScreenModel.Failed
                text: screen.viewModel.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#C62828"
            }
            AppCard {
                objectName: "noFeedback"
                padding: 0
                Layout.fillWidth: true
                visible: screen.viewModel.status === ScreenModel.Empty
                implicitHeight: 56
                Label { anchors.centerIn: parent; text: "No feedback yet"; color: screen.shades.secondaryText }
            }
            Repeater {
                model: screen.viewModel.rows
                delegate: Rectangle {
                    id: card
                    objectName: "feedbackCard"
                    required property var record
                    Layout.fillWidth: true
                    implicitHeight: cardRow.implicitHeight + 24
                    radius: 12
                    color: record.lowRated ? "#FFEBEE" : screen.shades.card
                    RowLayout {
                        id: cardRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12
                        Rectangle {
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: 20
                            color: card.record.lowRated ? "#E53935" : "#43A047"
                            Label {
                                objectName: "meanBadge"
                                anchors.centerIn: parent
                                text: card.record.meanText
                                font.pixelSize: 12
                                color: "white"
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: card.record.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.bold: true
                                color: card.record.lowRated ? "#111827" : screen.shades.text
                            }
                            Label {
                                Layout.fillWidth: true
                                text: card.record.comments.length > 0 ? card.record.comments : card.record.ratingsLine
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                color: card.record.lowRated ? "#374151" : screen.shades.secondaryText
                            }
                        }
                        AppIcon { visible: card.record.lowRated; name: "warning"; size: 22; color: "#E53935" }
                    }
                    signal clicked()
                    onClicked: feedbackDialog.showCustomerFeedbackDialog(card.record.entry)
                    TapHandler { onTapped: card.clicked() }
                }
            }
        }
    }

    component RatingCard: Rectangle {
        id: ratingCard
        property string label: ""
        property string value: "0.0"
        Layout.fillWidth: true
        implicitHeight: 88
        radius: 12
        color: screen.shades.card
        ColumnLayout {
            anchors.centerIn: parent
            spacing: 4
            Label { Layout.alignment: Qt.AlignHCenter; text: ratingCard.label; font.pixelSize: 12; color: screen.shades.secondaryText }
            Label { Layout.alignment: Qt.AlignHCenter; text: ratingCard.value; font.pixelSize: 26; font.bold: true; color: screen.shades.text }
            AppIcon { Layout.alignment: Qt.AlignHCenter; name: "star"; size: 16; color: "#FFB300" }
        }
    }

    FeedbackQrDialog {
        id: qrDialog
        link: screen.viewModel.feedbackUrl
        note: screen.viewModel.qrNote
        onCopyRequested: screen.viewModel.copyLink()
    }
    CustomerFeedbackDialog { id: feedbackDialog }

    SnackBar {
        host: screen.viewModel.snackBar
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
    }
}
