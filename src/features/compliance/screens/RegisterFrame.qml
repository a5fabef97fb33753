import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.permissions

// What the register pages share: the title, waiting while the rights load, the refusal, the
// list's notice, the add button (only with the create right) and the page's snack bar. The
// page's list goes inside.
Page {
    id: frame

    required property RightsPageModel model
    required property string pageTitle
    required property string addLabel
    property string notice: ""
    // Whether the list itself shows (rights resolved, view allowed, nothing else to say).
    readonly property bool shows: model.resolved && model.canView
    readonly property ShellPalette shades: ShellPalette { dark: frame.Material.theme === Material.Dark }
    default property alias content: body.data
    property alias headerActions: actions.data
    signal addPressed()

    // The colour at the given opacity.
    function tint(colour: string, opacity: real): color {
        const shade = Qt.darker(colour, 1.0)
        return Qt.rgba(shade.r, shade.g, shade.b, opacity)
    }

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    background: Rectangle { color: frame.shades.scaffold }

    header: RowLayout {
        visible: frame.model.resolved
        spacing: 8
        Label {
            Layout.fillWidth: true
            text: frame.pageTitle
            font.pixelSize: 20
            font.weight: Font.DemiBold
            padding: 16
            color: frame.shades.text
        }
        RowLayout {
            id: actions
            visible: frame.shows
            Layout.rightMargin: 12
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !frame.model.resolved || (frame.shows && frame.model.status === ScreenModel.Loading)
        running: visible
    }
    PermissionDeniedView {
        anchors.fill: parent
        visible: frame.model.resolved && !frame.model.canView
        message: frame.model.deniedText
    }
    Label {
        objectName: "registerNotice"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        visible: frame.shows && frame.notice.length > 0
        text: frame.notice
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: frame.shades.secondaryText
    }
    Item {
        id: body
        anchors.fill: parent
        visible: frame.shows
    }

    RoundButton {
        objectName: "registerAdd"
        visible: frame.shows
        enabled: frame.model.canCreate
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        highlighted: true
        radius: 24
        text: "+  " + frame.addLabel
        leftPadding: 20
        rightPadding: 20
        onClicked: frame.addPressed()
    }

    SnackBar {
        host: frame.model.snackBar
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
        z: 10
    }
}
