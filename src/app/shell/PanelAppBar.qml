import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets

// A page's bar. Inside a panel whose header is shown it drops the title and keeps only its
// leading button and actions (48 high), or collapses to nothing so that only `bottom` stays;
// elsewhere it is a full bar with its title.
Column {
    id: bar

    property string title: ""
    property list<Item> actions
    property bool automaticallyImplyLeading: true
    property Component leading: null
    property Item bottom: null
    property bool centerTitle: false
    property color backgroundColor: Material.primary
    property color foregroundColor: Material.foreground
    // Whether the navigator above can go back; the screen passes its router's canPop.
    property bool canPop: false

    property PanelContent panel: null
    readonly property bool headerShown: panel ? panel.headerShown : false
    readonly property bool isEmbedded: panel !== null
    readonly property bool showsLeading: leading !== null || (automaticallyImplyLeading && canPop)
    readonly property real barHeight: headerShown ? ((showsLeading || actions.length > 0) ? 48 : 0) : 56

    signal back()

    function findPanel() {
        for (let p = bar.parent; p; p = p.parent) {
            const panel = p as PanelContent
            if (panel)
                return panel
        }
        return null
    }
    Component.onCompleted: panel = findPanel()
    onParentChanged: panel = findPanel()

    ToolBar {
        width: bar.width
        height: bar.barHeight
        visible: height > 0
        Material.background: bar.backgroundColor
        Material.foreground: bar.foregroundColor
        RowLayout {
            anchors.fill: parent
            Loader { active: bar.leading !== null; sourceComponent: bar.leading }
            ToolButton {
                visible: bar.leading === null && bar.automaticallyImplyLeading && bar.canPop
                text: "‹"
                onClicked: bar.back()
            }
            Label {
                visible: !bar.headerShown
                text: bar.title
                textFormat: Text.PlainText
                font.pixelSize: AppTypography.scaled(18)
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                horizontalAlignment: bar.centerTitle ? Text.AlignHCenter : Text.AlignLeft
                Layout.fillWidth: true
            }
            Item { visible: bar.headerShown; Layout.fillWidth: true }
            Row { children: bar.actions }
        }
    }
    Item {
        width: bar.width
        height: bar.bottom ? bar.bottom.implicitHeight : 0
        children: bar.bottom ? [bar.bottom] : []
    }
}
