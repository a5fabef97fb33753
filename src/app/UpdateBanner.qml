import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.widgets
import core.design
import app

// The update bar: the offer after the silent attempts ran out, tap to download by hand.
Rectangle {
    id: bar

    readonly property UpdateBannerModel viewModel: UpdateBannerModel {}
    signal staged()

    objectName: "updateBanner"
    visible: viewModel.shown
    width: parent ? parent.width : 0
    implicitHeight: visible ? 44 : 0
    height: implicitHeight
    color: AppColors.primary

    Connections {
        target: bar.viewModel
        function onStaged() { bar.staged() }
    }

    TapHandler {
        enabled: !bar.viewModel.downloading
        onTapped: bar.viewModel.startUpdate()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 4
        spacing: 12
        AppIcon { name: "system_update"; size: 20; color: "white" }
        Label {
            objectName: "updateBannerText"
            visible: !bar.viewModel.downloading
            Layout.fillWidth: true
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "white"
            text: bar.viewModel.offerText
        }
        ProgressBar {
            visible: bar.viewModel.downloading
            Layout.fillWidth: true
            indeterminate: bar.viewModel.progress <= 0
            value: bar.viewModel.progress
        }
        Label {
            visible: bar.viewModel.downloading
            color: "white"
            text: bar.viewModel.percentText
        }
        ToolButton {
            objectName: "updateBannerClose"
            visible: !bar.viewModel.downloading
            Accessible.name: "Close"
            contentItem: AppIcon { name: "close"; size: 20; color: "white" }
            onClicked: bar.viewModel.close()
        }
    }
}
