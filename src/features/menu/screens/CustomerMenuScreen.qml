import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.widgets
import features.menu

// "/menu/:hotelId" and "Menu Preview": the store's guest menu in its template, with the cart's
// summary bar and the checkout sheet.
Page {
    id: screen

    property string hotelId: ""
    property string restaurant: ""
    property bool preview: false
    // The demo menu page whose own database this page runs on.
    property DemoCustomerMenuScreenModel demoMenu: null

    readonly property CustomerMenuScreenModel viewModel: CustomerMenuScreenModel {
        hotelId: screen.hotelId
        restaurant: screen.restaurant
        preview: screen.preview
        demoMenu: screen.demoMenu
    }
    readonly property var design: MenuDesigns.of(viewModel.templateKey)
    readonly property var theme: design.theme
    readonly property bool narrow: width < 600
    readonly property string headingFamily: design.headingFamily.length > 0 ? design.headingFamily : Qt.application.font.family
    readonly property bool menuShown: viewModel.status === ScreenModel.Ready

    Material.theme: design.dark ? Material.Dark : Material.Light
    Material.accent: design.accent
    Material.primary: design.accent
    background: Rectangle { color: screen.design.page }

    header: ToolBar {
        Material.background: screen.design.page
        Material.elevation: 0
        implicitHeight: 56
        Label {
            anchors.centerIn: parent
            text: "Menu"
            font.pixelSize: 20
            font.bold: true
            color: screen.design.text
        }
        Item {
            objectName: "cartBadge"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            visible: screen.viewModel.selectedItemCount > 0
            AppIcon { anchors.centerIn: parent; name: "shopping_bag"; size: 26; color: screen.design.text }
            Rectangle {
                anchors.right: parent.right
                anchors.top: parent.top
                width: Math.max(18, badgeCount.implicitWidth + 8)
                height: 18
                radius: 9
                color: screen.design.accent
                Label {
                    id: badgeCount
                    objectName: "cartBadgeCount"
                    anchors.centerIn: parent
                    text: screen.viewModel.selectedItemCount
                    font.pixelSize: 11
                    font.bold: true
                    color: screen.design.onAccent
                }
            }
        }
    }

    Rectangle {
        id: demoStrip
        objectName: "demoStrip"
        anchors.top: parent.top
        width: parent.width
        height: visible ? 56 : 0
        visible: screen.viewModel.ownDemo
        color: Qt.rgba(0, 0, 0, 0.06)
        Label {
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Sample demo menu. Orders are simulated on this device only."
            color: screen.design.text
        }
    }

    MenuTemplateBackground {
        anchors.top: demoStrip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        templateKey: screen.viewModel.templateKey

        Item {
            id: column
            width: Math.min(parent.width, screen.narrow ? 430 : 900)
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.bottom: parent.bottom

            BusyIndicator {
                anchors.centerIn: parent
                visible: screen.viewModel.status === ScreenModel.Loading
                running: visible
            }
            Label {
                objectName: "menuNotice"
                anchors.centerIn: parent
                visible: text.length > 0
                text: screen.viewModel.notice
                color: screen.design.muted
                font.pixelSize: 16
            }

            ListView {
                id: list
                objectName: "customerMenuList"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: summary.visible ? summary.top : parent.bottom
                visible: screen.menuShown
                clip: true
                spacing: 10
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                header: ColumnLayout {
                    width: list.width
                    spacing: 12
                    Item { implicitHeight: 4 }
                    Button {
                        objectName: "detailsErrorButton"
                        Layout.alignment: Qt.AlignHCenter
                        visible: screen.viewModel.detailsError.length > 0
                        flat: true
                        contentItem: RowLayout {
                            spacing: 6
                            AppIcon { name: "refresh"; size: 18; color: screen.design.accent }
                            Label { text: screen.viewModel.detailsError; color: screen.design.accent }
                        }
                        onClicked: screen.viewModel.loadRestaurantName()
                    }
                    MenuHeader {
                        objectName: "customerMenuHeader"
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        Layout.rightMargin: 12
                        title: screen.viewModel.restaurantName
                        logoPath: screen.viewModel.logoUrl
                        heroImage: screen.viewModel.heroImageUrl
                        subtitle: "Freshly prepared for you."
                        templateKey: screen.viewModel.templateKey
                    }
                    Flickable {
                        Layout.fillWidth: true
                        implicitHeight: tabs.implicitHeight
                        contentWidth: tabs.implicitWidth + 24
                        flickableDirection: Flickable.HorizontalFlick
                        clip: true
                        Row {
                            id: tabs
                            x: 12
                            spacing: 8
                            MenuChip {
                                objectName: "categoryAll"
                                label: "All"
                                icon: "check"
                                bold: true
                                selected: screen.viewModel.selectedCategory.length === 0
                                fill: screen.design.accent
                                labelColour: selected ? screen.design.onAccent : screen.design.text
                                onPressed: screen.viewModel.selectCategory("")
                            }
                            Repeater {
                                model: screen.viewModel.categories
                                MenuChip {
                                    objectName: "categoryTab"
                                    required property string modelData
                                    label: modelData
                                    icon: screen.viewModel.tabIcon(modelData)
                                    selected: screen.viewModel.selectedCategory === modelData
                                    onPressed: screen.viewModel.selectCategory(modelData)
                                }
                            }
                        }
                    }
                    Row {
                        Layout.leftMargin: 12
                        spacing: 8
                        MenuChip {
                            objectName: "dietAll"
                            label: "All"
                            icon: "check"
                            bold: true
                            selected: screen.viewModel.dietFilter === ""
                            onPressed: screen.viewModel.selectDiet("")
                        }
                        MenuChip {
                            objectName: "dietVeg"
                            label: "Veg"
                            icon: "eco"
                            iconColour: screen.design.accent
                            selected: screen.viewModel.dietFilter === "veg"
                            onPressed: screen.viewModel.selectDiet("veg")
                        }
                        MenuChip {
                            objectName: "dietNonVeg"
                            label: "Non-Veg"
                            icon: "ramen_dining"
                            iconColour: "#C62828"
                            fill: Qt.rgba(0.776, 0.157, 0.157, 0.18)
                            selected: screen.viewModel.dietFilter === "nonVeg"
                            onPressed: screen.viewModel.selectDiet("nonVeg")
                        }
                    }
                    Item { implicitHeight: 4 }
                }
                model: screen.viewModel.rows
                delegate: Item {
                    id: row
                    required property var record
                    width: ListView.view.width
                    height: record.kind === "heading" ? heading.implicitHeight
                            : record.kind === "divider" ? 1 : card.implicitHeight
                    HeadingRow { id: heading; record: row.record; visible: row.record.kind === "heading" }
                    Rectangle {
                        x: 12
                        width: row.width - 24
                        height: 1
                        visible: row.record.kind === "divider"
                        color: screen.design.outline
                    }
                    ItemCard { id: card; record: row.record; visible: row.record.kind === "item" }
                }
                footer: Item { width: 1; height: 16 }
            }

            Button {
                id: summary
                objectName: "orderSummaryBar"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                visible: screen.menuShown && screen.viewModel.selectedItemCount > 0
                highlighted: true
                Material.accent: screen.design.accent
                contentItem: RowLayout {
                    spacing: 8
                    Item {
                        implicitWidth: 26
                        implicitHeight: 26
                        AppIcon { anchors.centerIn: parent; name: "shopping_cart"; size: 22; color: screen.design.onAccent }
                        Rectangle {
                            anchors.right: parent.right
                            anchors.top: parent.top
                            width: 14
                            height: 14
                            radius: 7
                            color: screen.design.onAccent
                            Label {
                                anchors.centerIn: parent
                                text: screen.viewModel.selectedItemCount
                                font.pixelSize: 9
                                color: screen.design.accent
                            }
                        }
                    }
                    Label {
                        objectName: "orderSummaryText"
                        text: screen.viewModel.summaryText
                        font.bold: true
                        color: screen.design.onAccent
                    }
                }
                onClicked: {
                    screen.viewModel.openCheckout()
                    checkout.open()
                }
            }
        }
    }

    component HeadingRow: RowLayout {
        required property var record
        x: 12
        width: (parent ? parent.width : 0) - 24
        spacing: 10
        AppIcon { Layout.alignment: Qt.AlignBottom; name: record.icon; size: 28; color: screen.design.accent }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "categoryHeading"
                Layout.fillWidth: true
                text: record.category
                textFormat: Text.PlainText
                font.pixelSize: 28
                font.weight: Font.ExtraBold
                font.family: screen.headingFamily
                color: screen.design.text
                elide: Text.ElideRight
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    text: record.subtitle
                    font.pixelSize: 13
                    font.italic: true
                    color: screen.design.muted
                }
                Rectangle { y: 8; width: 36; height: 3; radius: 2; color: "#F5B642" }
            }
        }
        AppIcon { Layout.alignment: Qt.AlignBottom; name: record.icon; size: 28; color: "#F6D18A" }
    }
    component ItemCard: Rectangle {
        id: card
        required property var record
        readonly property real side: screen.width > 650 ? (screen.viewModel.templateKey === "classic" ? 220 : 180)
                                                       : (screen.width >= 360 ? 80 : 56)
        x: 12
        width: (parent ? parent.width : 0) - 24
        implicitHeight: Math.max(cardRow.implicitHeight, side) + 24
        radius: screen.design.cardRadius
        color: screen.design.card
        border.width: screen.design.cardBorder ? 1 : 0
        border.color: screen.design.outline
        clip: true

        RowLayout {
            id: cardRow
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: card.side
                implicitHeight: card.side
                radius: 10
                clip: true
                color: Qt.darker(screen.design.card, 1.08)
                readonly property bool hasImage: ImageSources.supports(card.record.imageUrl)
                WebSafeImage {
                    anchors.fill: parent
                    visible: parent.hasImage
                    source: parent.hasImage ? card.record.imageUrl : ""
                    errorReplacement: Component {
                        Item { AppIcon { anchors.centerIn: parent; name: "restaurant"; size: 28; color: screen.design.accent } }
                    }
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: !parent.hasImage
                    name: "restaurant"
                    size: Math.min(40, card.side / 2)
                    color: screen.design.accent
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    AppIcon {
                        visible: card.record.diet.length > 0
                        name: card.record.diet === "veg" ? "eco" : "ramen_dining"
                        size: 16
                        color: card.record.diet === "veg" ? "#2E7D32" : "#C62828"
                    }
                    Label {
                        objectName: "menuItemName"
                        Layout.fillWidth: true
                        text: card.record.name
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: 16
                        font.weight: Font.Bold
                        font.family: screen.headingFamily
                        color: screen.design.text
                    }
                }
                Label {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: card.record.description
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: screen.design.muted
                }
                Label {
                    visible: text.length > 0
                    text: card.record.spice
                    font.pixelSize: 12
                }
                Label {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: card.record.allergens
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 10
                    color: "#F57C00"
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop | Qt.AlignRight
                spacing: 6
                Label {
                    Layout.alignment: Qt.AlignRight
                    text: card.record.price
                    font.pixelSize: 22
                    font.weight: Font.ExtraBold
                    color: screen.design.text
                }
                Label {
                    Layout.alignment: Qt.AlignRight
                    visible: card.record.special
                    text: "⭐ Special"
                    font.pixelSize: 11
                    color: "#502B13"
                    padding: 4
                    background: Rectangle { color: "#FFECB3"; radius: 4 }
                }
                Button {
                    objectName: "addButton"
                    Layout.alignment: Qt.AlignRight
                    visible: card.record.quantity === 0
                    highlighted: true
                    Material.accent: screen.design.accent
                    contentItem: RowLayout {
                        spacing: 4
                        AppIcon { name: "add_shopping_cart"; size: 18; color: screen.design.onAccent }
                        Label { text: screen.narrow ? "Add" : "Add to Cart"; color: screen.design.onAccent; font.bold: true }
                    }
                    onClicked: screen.viewModel.changeQuantity(card.record.productId, 1)
                }
                Rectangle {
                    Layout.alignment: Qt.AlignRight
                    visible: card.record.quantity > 0
                    implicitWidth: stepper.implicitWidth + 8
                    implicitHeight: stepper.implicitHeight
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: screen.design.outline
                    RowLayout {
                        id: stepper
                        anchors.centerIn: parent
                        spacing: 0
                        ToolButton {
                            objectName: "removeOne"
                            implicitWidth: 36
                            contentItem: AppIcon { name: "remove"; size: 18; color: screen.design.text }
                            ToolTip.visible: hovered
                            ToolTip.text: "Remove one"
                            onClicked: screen.viewModel.changeQuantity(card.record.productId, -1)
                        }
                        Label {
                            objectName: "quantity"
                            text: card.record.quantity
                            font.bold: true
                            color: screen.design.text
                        }
                        ToolButton {
                            objectName: "addOne"
                            implicitWidth: 36
                            contentItem: AppIcon { name: "add"; size: 18; color: screen.design.text }
                            ToolTip.visible: hovered
                            ToolTip.text: "Add one"
                            onClicked: screen.viewModel.changeQuantity(card.record.productId, 1)
                        }
                    }
                }
            }
        }
    }

    component MenuChip: Rectangle {
        id: chip
        property string label: ""
        property string icon: ""
        property bool bold: false
        property bool selected: false
        property color fill: screen.theme.chipSelected
        property color labelColour: screen.design.text
        property color iconColour: screen.design.text
        signal pressed()
        implicitWidth: chipRow.implicitWidth + 24
        implicitHeight: 36
        radius: 18
        color: selected ? fill : "transparent"
        border.width: 1
        border.color: screen.design.outline
        RowLayout {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            AppIcon { name: chip.icon; size: 16; color: chip.iconColour }
            Label {
                text: chip.label
                textFormat: Text.PlainText
                font.bold: chip.bold
                color: chip.labelColour
            }
        }
        TapHandler { onTapped: chip.pressed() }
    }

    CheckoutSheet {
        id: checkout
        viewModel: screen.viewModel
        design: screen.design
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
