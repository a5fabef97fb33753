import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.widgets
import features.notifications

// "Mark all read" for the page's header: nothing with nobody signed in, else always enabled.
Item {
    id: action

    property color textColor: "#1F2937"
    readonly property MarkAllReadModel viewModel: MarkAllReadModel {}

    implicitWidth: action.viewModel.signedIn ? button.implicitWidth : 0
    implicitHeight: button.implicitHeight

    ToolButton {
        id: button
        objectName: "markAllReadButton"
        visible: action.viewModel.signedIn
        onClicked: action.viewModel.markAllRead()
        contentItem: RowLayout {
            spacing: 6
            AppIcon { name: "done_all"; size: 18; color: action.textColor }
            Label { text: "Mark all read"; color: action.textColor }
        }
    }
}
