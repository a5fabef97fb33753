import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.feedback
import features.reports

// "/reports/feedback": the guests' average ratings and, live, the newest low-rated feedback.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property FeedbackReportScreenModel viewModel: FeedbackReportScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    background: Rectangle { color: screen.shades.scaffold }

    header: ReportPageBar {
        visible: states.shows
        title: "Feedback Report"
        page: screen.viewModel
        shades: screen.shades
        ranged: false
    }

    ReportPageStates {
        id: states
        page: screen.viewModel
        name: "feedbackReport"
        loadText: "Generate Report"
    }

    component RatingBar: RowLayout {
        id: ratingBar
        property var rating: ({})
        readonly property bool emphasised: ratingBar.rating.emphasised === true
        Layout.fillWidth: true
        spacing: 12
        Label {
            Layout.preferredWidth: 80
            text: ratingBar.rating.label ?? ""
            font.bold: ratingBar.emphasised
            color: screen.shades.text
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: ratingBar.emphasised ? 12 : 8
            radius: height / 2
            color: "#E5E7EB"
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, (ratingBar.rating.rating ?? 0) / 5))
                height: parent.height
                radius: height / 2
                color: ratingBar.rating.colour ?? "#E5E7EB"
            }
        }
        Label {
            text: ratingBar.rating.ratingText ?? ""
            font.bold: ratingBar.emphasised
            color: screen.shades.text
        }
    }

    Flickable {
        objectName: "feedbackReportContent"
        anchors.fill: parent
        visible: states.showsResult
        contentHeight: content.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
            Label { text: "Average Ratings"; font.bold: true; font.pixelSize: 16; color: screen.shades.text }
            Repeater {
                model: screen.viewModel.ratings.slice(0, 3)
                delegate: RatingBar {
                    required property var modelData
                    rating: modelData
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: screen.shades.divider }
            RatingBar { rating: screen.viewModel.ratings.length > 3 ? screen.viewModel.ratings[3] : ({}) }

            Label {
                Layout.topMargin: 12
                text: "Low-Rated Feedback"
                font.bold: true
                font.pixelSize: 16
                color: screen.shades.text
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: screen.viewModel.lowRatedLoading
                running: visible
            }
            ErrorState {
                objectName: "lowRatedError"
                Layout.fillWidth: true
                implicitHeight: 160
                visible: !screen.viewModel.lowRatedLoading && screen.viewModel.lowRatedError !== ""
                message: screen.viewModel.lowRatedError
                retry: function() { screen.viewModel.retryLowRated() }
            }
            AppCard {
                objectName: "lowRatedNone"
                padding: 0
                Layout.fillWidth: true
                implicitHeight: 56
                visible: !screen.viewModel.lowRatedLoading && screen.viewModel.lowRatedError === ""
                         && screen.viewModel.lowRated.length === 0
                Label {
                    anchors.centerIn: parent
                    text: "No low-rated feedback — great!"
                    color: screen.shades.text
                }
            }
            Repeater {
                model: screen.viewModel.lowRated
                delegate: Rectangle {
                    id: lowRatedCard
                    objectName: "lowRatedCard"
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: entry.implicitHeight + 24
                    radius: 12
                    color: "#FEE2E2"
                    RowLayout {
                        id: entry
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12
                        Rectangle {
                            implicitWidth: 36
                            implicitHeight: 36
                            radius: 18
                            color: "#EF4444"
                            Label { anchors.centerIn: parent; text: modelData.meanText; color: "white"; font.pixelSize: 11 }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.bold: true
                                color: "#111827"
                            }
                            Label {
                                Layout.fillWidth: true
                                text: modelData.comments
                                textFormat: Text.PlainText
                                wrapMode: Text.WordWrap
                                color: "#374151"
                            }
                        }
                    }
                    signal clicked()
                    onClicked: feedbackDialog.showCustomerFeedbackDialog(lowRatedCard.modelData.entry)
                    TapHandler { onTapped: lowRatedCard.clicked() }
                }
            }
        }
    }

    CustomerFeedbackDialog { id: feedbackDialog }
}
