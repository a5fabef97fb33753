import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.routing
import core.widgets
import features.super_admin

// "/super-admin/users": every store account, grouped by the owner's e-mail; a table from
// 1024 px, cards below.
Page {
    id: screen
    font.capitalization: Font.MixedCase

    readonly property UsersListScreenModel viewModel: UsersListScreenModel {}
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool table: screen.viewModel.showsTable(windowWidth)
    readonly property bool shows: viewModel.status === ScreenModel.Ready

    header: ColumnLayout {
        spacing: 0
        ToolBar {
            Layout.fillWidth: true
            RowLayout {
                anchors.fill: parent
                ToolButton {
                    objectName: "menuButton"
                    visible: !screen.table
                    Accessible.name: "Menu"
                    contentItem: AppIcon { name: "menu"; color: Material.foreground }
                    onClicked: AdminShellScaffoldKey.openDrawer()
                }
                Label {
                    objectName: "usersTitle"
                    Layout.fillWidth: true
                    Layout.leftMargin: screen.table ? 16 : 0
                    text: screen.viewModel.title
                    font.pixelSize: 20
                }
                ToolButton {
                    objectName: "refreshButton"
                    Accessible.name: "Refresh"
                    contentItem: AppIcon { name: "refresh"; color: Material.foreground }
                    onClicked: screen.viewModel.reload()
                }
            }
        }
        TextField {
            id: search
            objectName: "searchField"
            Layout.fillWidth: true
            Layout.margins: 12
            placeholderText: "Search by name, email, phone..."
            text: screen.viewModel.searchText
            leftPadding: 40
            rightPadding: 40
            onTextEdited: screen.viewModel.setSearchText(text)
            AppIcon { anchors.left: parent.left; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 20 }
            ToolButton {
                objectName: "clearSearch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: search.text.length > 0
                Accessible.name: "Clear"
                contentItem: AppIcon { name: "clear"; color: Material.foreground; size: 20 }
                onClicked: { search.text = ""; screen.viewModel.setSearchText("") }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Loading
        running: visible
    }
    Label {
        objectName: "usersError"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        visible: screen.viewModel.status === ScreenModel.Failed
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        text: screen.viewModel.errorText
    }
    ColumnLayout {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Empty
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "people"; size: 48; color: "#9E9E9E" }
        Label { objectName: "usersEmpty"; text: screen.viewModel.emptyText; color: "#757575" }
    }

    component StatusChip: Button {
        id: chip
        required property var account
        property bool inTable: false
        objectName: "statusChip"
        flat: true
        text: (inTable ? (account.active ? "✓ " : "⊘ ") : "") + account.chip
        palette.buttonText: account.active ? "#16A34A" : "#757575"
        ToolTip.visible: hovered
        ToolTip.text: inTable ? account.tableTip : account.tip
        background: Rectangle {
            radius: 12
            color: chip.account.active ? "#DCFCE7" : "#F5F5F5"
            border.color: chip.account.active ? "#16A34A" : "#9E9E9E"
        }
        onClicked: screen.viewModel.toggleStatus(account.id)
    }

    component Avatar: Rectangle {
        property string initial: ""
        implicitWidth: 36
        implicitHeight: 36
        radius: width / 2
        color: "#E3F2FD"
        Label { anchors.centerIn: parent; text: parent.initial; textFormat: Text.PlainText }
    }

    // The cards below 1024 px.
    ListView {
        id: cards
        objectName: "userCards"
        anchors.fill: parent
        visible: screen.shows && !screen.table
        clip: true
        spacing: 6
        model: visible ? screen.viewModel.groups : []
        footer: visible ? loadMoreFooter : null
        delegate: AppCard {
            id: group
            required property var modelData
            objectName: "userGroup"
            width: ListView.view.width
            ColumnLayout {
                width: parent.width
                ItemDelegate {
                    objectName: "groupHeader"
                    visible: group.modelData.count > 1
                    Layout.fillWidth: true
                    onClicked: screen.viewModel.toggleGroup(group.modelData.email)
                    contentItem: RowLayout {
                        Avatar { initial: group.modelData.initial }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label { Layout.fillWidth: true; text: group.modelData.email; textFormat: Text.PlainText; elide: Text.ElideRight }
                            Label { text: group.modelData.subtitle; font.pixelSize: 12; color: "#757575" }
                        }
                        Label { text: group.modelData.count; font.bold: true }
                    }
                }
                Repeater {
                    model: group.modelData.count === 1 || group.modelData.expanded ? group.modelData.accounts : []
                    delegate: ItemDelegate {
                        id: store
                        required property var modelData
                        objectName: "storeRow"
                        Layout.fillWidth: true
                        onClicked: Navigator.go(SuperAdminRoutes.userDetail(store.modelData.id))
                        contentItem: RowLayout {
                            Avatar { initial: store.modelData.initial }
                            Label { Layout.fillWidth: true; text: store.modelData.shopName; textFormat: Text.PlainText; elide: Text.ElideRight }
                            ColumnLayout {
                                spacing: 2
                                StatusChip { account: store.modelData }
                                Label { text: store.modelData.lastActive; font.pixelSize: 11; color: "#757575" }
                            }
                        }
                    }
                }
            }
        }
    }

    // The table from 1024 px.
    ScrollView {
        anchors.fill: parent
        visible: screen.shows && screen.table
        contentWidth: 16 + 220 + 120 + 110 + 60 + 16
        ListView {
            id: rows
            objectName: "userTable"
            width: 16 + 220 + 120 + 110 + 60 + 16
            clip: true
            model: parent.visible ? screen.viewModel.groups : []
            footer: parent.visible ? loadMoreFooter : null
            header: RowLayout {
                x: 16
                height: 40
                spacing: 0
                Label { Layout.preferredWidth: 220; text: "Restaurant Name"; font.bold: true }
                Label { Layout.preferredWidth: 120; text: "Last Active"; font.bold: true }
                Label { Layout.preferredWidth: 110; text: "Status"; font.bold: true }
                Label { Layout.preferredWidth: 60; text: "Actions"; font.bold: true }
            }
            delegate: Column {
                id: line
                required property var modelData
                objectName: "tableGroup"
                width: ListView.view.width
                ItemDelegate {
                    objectName: "tableGroupLine"
                    visible: line.modelData.count > 1
                    width: parent.width
                    onClicked: screen.viewModel.toggleGroup(line.modelData.email)
                    contentItem: RowLayout {
                        AppIcon { name: line.modelData.expanded ? "expand_less" : "expand_more"; size: 20 }
                        Label { text: line.modelData.email; textFormat: Text.PlainText; font.weight: Font.DemiBold }
                        Label { text: line.modelData.count; font.pixelSize: 11 }
                    }
                }
                Repeater {
                    model: line.modelData.count === 1 || line.modelData.expanded ? line.modelData.accounts : []
                    delegate: Rectangle {
                        id: cell
                        required property var modelData
                        objectName: "tableRow"
                        width: line.width
                        height: 52
                        color: line.modelData.count > 1 ? "#F8FAFC" : "transparent"
                        RowLayout {
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 0
                            RowLayout {
                                Layout.preferredWidth: 220
                                Layout.maximumWidth: 220
                                Avatar { initial: cell.modelData.initial; implicitWidth: 28; implicitHeight: 28 }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Label { Layout.fillWidth: true; text: cell.modelData.shopName; textFormat: Text.PlainText; elide: Text.ElideRight }
                                    Label {
                                        Layout.fillWidth: true
                                        text: cell.modelData.ownerName
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font.pixelSize: 11
                                        color: "#757575"
                                    }
                                }
                            }
                            Label {
                                Layout.preferredWidth: 120
                                text: cell.modelData.lastActive
                                font.bold: cell.modelData.activeToday
                                color: cell.modelData.activeToday ? "#16A34A" : "#757575"
                            }
                            Item {
                                Layout.preferredWidth: 110
                                implicitHeight: 40
                                StatusChip { account: cell.modelData; inTable: true; anchors.verticalCenter: parent.verticalCenter }
                            }
                            ToolButton {
                                objectName: "viewAccount"
                                Layout.preferredWidth: 60
                                Accessible.name: "View"
                                contentItem: AppIcon { name: "visibility"; color: Material.foreground }
                                onClicked: Navigator.go(SuperAdminRoutes.userDetail(cell.modelData.id))
                            }
                        }
                    }
                }
                Rectangle { width: parent.width; height: 1; color: "#E0E0E0" }
            }
        }
    }

    // Below the list, once something shows: a progress indicator while a page is added, else
    // "Load More (" or the "All " line. Made only for the list on show, after the page is.
    Component {
        id: loadMoreFooter
        Item {
            width: ListView.view ? ListView.view.width : 0
            height: 64
            BusyIndicator { anchors.centerIn: parent; visible: screen.viewModel.loadingMore; running: visible }
            Button {
                objectName: "loadMoreButton"
                anchors.centerIn: parent
                width: parent.width - 32
                visible: screen.viewModel.hasMore && screen.viewModel.footer.length > 0
                text: screen.viewModel.footer
                onClicked: screen.viewModel.loadMore()
            }
            Label {
                objectName: "allLoaded"
                anchors.centerIn: parent
                visible: !screen.viewModel.hasMore && screen.viewModel.footer.length > 0
                text: screen.viewModel.footer
                font.pixelSize: 12
                color: "#757575"
            }
        }
    }
}
