import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import core.routing
import features.khata

// "/khata": the credit customers with what they owe. Wide (a desktop or tablet window of 768 or
// more), the chosen customer opens in the panel beside the list; narrow, on its own page.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property KhataWebScreenModel viewModel: KhataWebScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool wide: (ResponsiveHelper.isDesktop(windowWidth) || ResponsiveHelper.isTablet(windowWidth))
                                 && windowWidth >= 768
    readonly property bool shows: viewModel.resolved && viewModel.canView
    readonly property color red: "#EF4444"
    readonly property color green: "#22C55E"
    readonly property var palette: [AppColors.primary, "#8B5CF6", "#F59E0B", "#EF4444", "#3B82F6", "#EC4899"]

    function openCustomer(id) {
        if (screen.wide)
            viewModel.selectedId = id
        else
            Navigator.push("/customer/" + id)
    }

    background: Rectangle { color: screen.shades.scaffold }

    Connections {
        target: screen.viewModel
        function onAddSheetRequested() {
            (addSheet.createObject(Overlay.overlay, { messenger: screen.viewModel.snackBar }) as AddCustomerModal).open()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.resolved
        running: visible
    }
    Label {
        objectName: "khataDenied"
        anchors.centerIn: parent
        visible: screen.viewModel.resolved && !screen.viewModel.canView
        text: screen.viewModel.deniedText
        textFormat: Text.PlainText
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        visible: screen.shows
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                visible: screen.wide
                Layout.fillWidth: true
                text: "Khata Ledger"
                font.pixelSize: 24
                font.bold: true
                color: screen.shades.text
            }
            Button {
                objectName: "khataReportButton"
                Layout.fillWidth: !screen.wide
                Layout.preferredWidth: screen.wide ? implicitWidth : 1
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { name: "download"; size: 18; color: AppColors.primary }
                    Label { text: "Download Report"; color: AppColors.primary; font.bold: true }
                }
                onClicked: screen.viewModel.downloadReport()
            }
            Button {
                objectName: "khataAddButton"
                Layout.fillWidth: !screen.wide
                Layout.preferredWidth: screen.wide ? implicitWidth : 1
                highlighted: true
                Material.accent: AppColors.primary
                enabled: screen.viewModel.canCreate
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { name: "person_add"; size: 18; color: "white" }
                    Label { text: screen.wide ? "Add New Customer" : "Add Customer"; color: "white"; font.bold: true }
                }
                onClicked: screen.viewModel.addCustomer()
            }
        }

        // The three figures; nothing in their place while they load, the error on each when they failed.
        Flickable {
            objectName: "khataStats"
            readonly property bool shown: screen.viewModel.statsShown || screen.viewModel.statsFailed
            Layout.fillWidth: true
            Layout.preferredHeight: shown ? 104 : 0
            visible: shown
            contentWidth: statsRow.width
            interactive: !screen.wide
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Row {
                id: statsRow
                spacing: 12
                readonly property real cardWidth: screen.wide ? (parent.parent.width - 24) / 3 : 140
                StatCard {
                    objectName: "outstandingCard"
                    width: statsRow.cardWidth
                    title: screen.wide ? "Total Outstanding (Udhaar)" : "Outstanding"
                    value: screen.viewModel.outstandingText
                    line: screen.viewModel.withDueText
                    accent: screen.red
                }
                StatCard {
                    objectName: "collectedCard"
                    width: statsRow.cardWidth
                    title: screen.wide ? "Collected Today" : "Collected"
                    value: screen.viewModel.collectedText
                    line: "Payments received"
                    accent: screen.green
                }
                StatCard {
                    objectName: "customersCard"
                    width: statsRow.cardWidth
                    title: screen.wide ? "Active Customers" : "Customers"
                    value: screen.viewModel.customerCountText
                    line: "Total customer base"
                    accent: AppColors.primary
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppTextField {
                objectName: "khataSearch"
                Layout.fillWidth: true
                hint: screen.wide ? "Search by Name or Mobile Number..." : "Search..."
                prefixIcon: "search"
                onTextChanged: screen.viewModel.search = text
            }
            ComboBox {
                objectName: "khataSort"
                Layout.preferredWidth: screen.wide ? 220 : 140
                model: screen.viewModel.sortLabels(!screen.wide)
                currentIndex: screen.viewModel.sortIndex
                onActivated: (index) => screen.viewModel.sortIndex = index
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 2

                BusyIndicator {
                    anchors.centerIn: parent
                    visible: screen.viewModel.status === ScreenModel.Loading
                    running: visible
                }
                Label {
                    objectName: "khataListError"
                    anchors.centerIn: parent
                    visible: screen.viewModel.status === ScreenModel.Failed
                    text: "Error loading data"
                    color: screen.shades.secondaryText
                }
                EmptyState {
                    objectName: "khataEmpty"
                    anchors.fill: parent
                    visible: screen.viewModel.status === ScreenModel.Empty
                    icon: "people"
                    title: "No guests yet"
                    message: "Add your first guest to track credit"
                    actionLabel: screen.viewModel.canCreate ? "Add Guest" : ""
                    action: () => screen.viewModel.addCustomer()
                }
                ListView {
                    objectName: "khataList"
                    anchors.fill: parent
                    visible: screen.viewModel.status === ScreenModel.Ready
                    model: screen.viewModel.customers
                    spacing: 8
                    clip: true
                    reuseItems: true
                    delegate: CustomerCard {
                        width: ListView.view.width
                    }
                }
            }

            AppCard {
                objectName: "khataDetail"
                padding: 0
                visible: screen.wide
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1

                ColumnLayout {
                    objectName: "selectPrompt"
                    anchors.centerIn: parent
                    visible: screen.viewModel.selectedId === ""
                    spacing: 8
                    AppIcon { Layout.alignment: Qt.AlignHCenter; name: "people"; size: 48; color: screen.shades.secondaryText }
                    Label { Layout.alignment: Qt.AlignHCenter; text: "Select a customer to view details"; color: screen.shades.secondaryText }
                }
                // Made again for each selection, so a new customer's panel starts afresh.
                Repeater {
                    model: screen.wide && screen.viewModel.selectedId !== "" ? [screen.viewModel.selectedId] : []
                    delegate: CustomerDetailPanel {
                        required property string modelData
                        anchors.fill: parent
                        customerId: modelData
                        messenger: screen.viewModel.snackBar
                        onCustomerDeleted: screen.viewModel.selectedId = ""
                    }
                }
            }
        }
    }

    Component {
        id: addSheet
        AddCustomerModal { objectName: "addCustomerModal"; Material.theme: screen.Material.theme; onClosed: destroy() }
    }

    // One figure of the row above the list.
    component StatCard: Rectangle {
        id: card
        property string title
        property string value
        property string line
        property color accent
        readonly property bool failed: screen.viewModel.statsFailed
        height: 96
        radius: 12
        color: screen.shades.card
        border.color: Qt.rgba(accent.r, accent.g, accent.b, 0.3)
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 2
            Label { Layout.fillWidth: true; text: card.title; elide: Text.ElideRight; color: screen.shades.secondaryText; font.pixelSize: 12 }
            Label {
                objectName: card.objectName + "Value"
                Layout.fillWidth: true
                text: card.value
                elide: Text.ElideRight
                color: card.failed ? screen.red : card.accent
                font.pixelSize: card.failed ? 13 : 22
                font.bold: true
            }
            Label { Layout.fillWidth: true; visible: !card.failed; text: card.line; elide: Text.ElideRight; color: screen.shades.secondaryText; font.pixelSize: 11 }
        }
    }

    // One customer of the list.
    component CustomerCard: ItemDelegate {
        id: card
        required property string id
        required property string name
        required property string initials
        required property int avatarIndex
        required property string phoneText
        required property bool owes
        required property string dueText
        required property string lastText
        required property bool overdue
        required property bool unsent
        readonly property bool selected: screen.wide && screen.viewModel.selectedId === id
        objectName: "customerCard_" + id
        height: 76
        padding: 12
        background: Rectangle {
            radius: 12
            color: card.selected ? Qt.rgba(0.13, 0.77, 0.37, 0.08) : screen.shades.card
            border.width: card.selected ? 2 : 1
            border.color: card.selected ? screen.green : screen.shades.divider
        }
        onClicked: screen.openCustomer(id)
        contentItem: RowLayout {
            spacing: 12
            Rectangle {
                readonly property color tone: screen.palette[card.avatarIndex]
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                radius: 22
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
                Label { anchors.centerIn: parent; text: card.initials; color: parent.tone; font.bold: true }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    spacing: 6
                    Label { Layout.fillWidth: true; text: card.name; textFormat: Text.PlainText; elide: Text.ElideRight; font.bold: true; color: screen.shades.text }
                    SyncBadge { visible: card.unsent; pending: true }
                }
                RowLayout {
                    spacing: 4
                    AppIcon { name: "phone"; size: 14; color: screen.shades.secondaryText }
                    Label { text: card.phoneText; color: screen.shades.secondaryText; font.pixelSize: 12 }
                }
            }
            ColumnLayout {
                spacing: 2
                Label { Layout.alignment: Qt.AlignRight; text: "DUE BALANCE"; font.pixelSize: 10; color: screen.shades.secondaryText }
                Label { objectName: "due_" + card.id; Layout.alignment: Qt.AlignRight; text: card.dueText; font.bold: true; color: card.owes ? screen.red : screen.green }
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    spacing: 4
                    Label { objectName: "last_" + card.id; text: card.lastText; font.pixelSize: 11; color: card.owes ? screen.shades.secondaryText : screen.green }
                    Rectangle {
                        objectName: "overdue_" + card.id
                        visible: card.overdue
                        implicitWidth: overdueText.implicitWidth + 8
                        implicitHeight: overdueText.implicitHeight + 2
                        radius: 4
                        color: screen.red
                        Label { id: overdueText; anchors.centerIn: parent; text: "OVERDUE"; color: "white"; font.pixelSize: 9; font.bold: true }
                    }
                }
            }
        }
    }

    SnackBar {
        host: screen.viewModel.snackBar
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
        z: 10
    }
}
