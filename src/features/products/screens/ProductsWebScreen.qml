import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.products
import core.routing
import l10n

// "/products": the catalogue with its search, pages of 20 and three views, the CSV export and
// import, the image-queue line and the ways to the editor, the library and the other menu
// screens.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property ProductsWebScreenModel viewModel: ProductsWebScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool phone: ResponsiveHelper.isMobile(windowWidth)
    readonly property bool wide: windowWidth >= 1280
    readonly property color green: "#16A34A"
    readonly property color amber: "#F59E0B"
    readonly property color red: "#DC2626"

    background: Rectangle { color: screen.shades.scaffold }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.resolved
        running: visible
    }

    Label {
        objectName: "deniedView"
        anchors.centerIn: parent
        visible: screen.viewModel.resolved && !screen.viewModel.canView
        text: screen.viewModel.deniedText
        textFormat: Text.PlainText
        color: screen.shades.secondaryText
    }

    // The image of a product, or the not-available icon when it has none the app can show.
    component ProductImage: Item {
        id: thumb
        property var product: null
        readonly property string address: product && product.imageUrl ? product.imageUrl : ""
        readonly property bool shows: ImageSources.supports(address)
        clip: true
        Rectangle { anchors.fill: parent; color: screen.shades.divider; radius: 6 }
        Component {
            id: noImage
            Item {
                AppIcon {
                    anchors.centerIn: parent
                    name: "image_not_supported"
                    size: Math.min(thumb.width, thumb.height) * 0.5
                    color: screen.shades.secondaryText
                }
            }
        }
        Loader { anchors.fill: parent; active: !thumb.shows; sourceComponent: noImage }
        WebSafeImage {
            objectName: "productThumbnail"
            anchors.fill: parent
            visible: thumb.shows
            source: thumb.shows ? thumb.address : ""
            errorReplacement: noImage
        }
    }

    component DietDot: Rectangle {
        property string tag: "none"
        width: 10
        height: 10
        radius: 5
        visible: tag === "veg" || tag === "nonVeg" || tag === "egg"
        color: tag === "veg" ? "#16A34A" : tag === "nonVeg" ? "#DC2626" : "#F97316"
    }

    component ViewToggleButton: ToolButton {
        id: toggle
        property bool selected: false
        property string glyph: ""
        contentItem: AppIcon {
            name: toggle.glyph
            size: 22
            color: toggle.selected ? AppColors.primary : screen.shades.secondaryText
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: screen.phone ? 12 : 16
        spacing: 12
        visible: screen.viewModel.resolved && screen.viewModel.canView

        GridLayout {
            id: toolbar
            Layout.fillWidth: true
            columns: width >= 800 ? 2 : 1
            columnSpacing: 12
            rowSpacing: 8

            RowLayout {
                Layout.preferredWidth: toolbar.columns === 2 ? 432 : toolbar.width
                Layout.fillWidth: toolbar.columns === 1
                spacing: 4
                TextField {
                    objectName: "searchField"
                    Layout.fillWidth: true
                    placeholderText: "Search products..."
                    leftPadding: 36
                    onTextChanged: screen.viewModel.setSearchText(text)
                    AppIcon {
                        anchors.left: parent.left
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        name: "search"
                        size: 20
                        color: screen.shades.secondaryText
                    }
                }
                ViewToggleButton {
                    objectName: "tableToggle"
                    glyph: "table_rows"
                    selected: !screen.viewModel.gridView
                    onClicked: screen.viewModel.gridView = false
                }
                ViewToggleButton {
                    objectName: "gridToggle"
                    glyph: "grid_view"
                    selected: screen.viewModel.gridView
                    onClicked: screen.viewModel.gridView = true
                }
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: [{ label: "Combos", path: ProductsRoutes.combos }, { label: "Daily Specials", path: ProductsRoutes.dailySpecials },
                        { label: "Ingredients", path: ProductsRoutes.ingredients }]
                    delegate: Button {
                        required property var modelData
                        text: modelData.label
                        flat: true
                        onClicked: Navigator.push(modelData.path)
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button {
                objectName: "libraryButton"
                Layout.fillWidth: !screen.wide
                Layout.preferredWidth: screen.wide ? implicitWidth : 1
                text: "Library"
                onClicked: screen.viewModel.openLibrary()
            }
            Button {
                objectName: "exportButton"
                Layout.fillWidth: !screen.wide
                Layout.preferredWidth: screen.wide ? implicitWidth : 1
                text: screen.wide ? "Export CSV" : "Export"
                onClicked: screen.viewModel.exportCsv()
            }
            Button {
                objectName: "importButton"
                Layout.fillWidth: !screen.wide
                Layout.preferredWidth: screen.wide ? implicitWidth : 1
                text: screen.wide ? "Import CSV" : "Import"
                enabled: screen.viewModel.canCreate
                onClicked: screen.viewModel.importCsv()
            }
            Item { Layout.fillWidth: screen.wide; visible: screen.wide }
            Button {
                objectName: "addButton"
                Layout.fillWidth: !screen.wide
                Layout.preferredWidth: screen.wide ? implicitWidth : 1
                text: Localization.l10n.addProduct
                highlighted: true
                enabled: screen.viewModel.canCreate
                onClicked: screen.viewModel.openEditor("")
            }
        }

        Rectangle {
            objectName: "imageQueueBanner"
            Layout.fillWidth: true
            visible: screen.viewModel.bannerVisible
            implicitHeight: bannerRow.implicitHeight + 16
            radius: 8
            color: "transparent"
            border.color: screen.viewModel.bannerFailed ? screen.amber : AppColors.primary
            RowLayout {
                id: bannerRow
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8
                AppIcon {
                    name: screen.viewModel.bannerFailed ? "sync_problem" : "cloud_upload"
                    size: 20
                    color: screen.viewModel.bannerFailed ? screen.amber : AppColors.primary
                }
                Label {
                    Layout.fillWidth: true
                    text: screen.viewModel.bannerText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                }
                Button {
                    flat: true
                    visible: screen.viewModel.showSyncNow
                    text: "Sync now"
                    onClicked: screen.viewModel.syncNow()
                }
                Button {
                    flat: true
                    visible: screen.viewModel.showRetryFailed
                    text: "Retry failed"
                    onClicked: screen.viewModel.retryFailed()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: screen.viewModel.status === ScreenModel.Loading
                running: visible
            }
            ErrorState {
                objectName: "errorState"
                anchors.fill: parent
                visible: screen.viewModel.status === ScreenModel.Failed
                message: Localization.l10n.somethingWentWrong
                retry: () => screen.viewModel.reload()
            }
            EmptyState {
                objectName: "emptyState"
                anchors.fill: parent
                visible: screen.viewModel.status === ScreenModel.Empty
                icon: "restaurant_menu"
                title: Localization.l10n.noProducts
                message: screen.viewModel.searchText.length > 0 ? Localization.l10n.noData : Localization.l10n.addFirstProduct
                actionLabel: screen.viewModel.emptyOffersAdd ? Localization.l10n.addProduct : ""
                action: () => screen.viewModel.openEditor("")
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 8
                visible: screen.viewModel.status === ScreenModel.Ready

                Loader {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    sourceComponent: screen.phone ? phoneCards : screen.viewModel.gridView ? cardGrid : table
                }

                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        objectName: "footerText"
                        Layout.fillWidth: true
                        text: screen.phone ? screen.viewModel.phoneFooterText : screen.viewModel.footerText
                        color: screen.shades.secondaryText
                    }
                    Button {
                        flat: true
                        text: screen.phone ? "Prev" : "Previous"
                        enabled: screen.viewModel.hasPrevious
                        onClicked: screen.viewModel.previousPage()
                    }
                    Button {
                        flat: true
                        text: "Next"
                        enabled: screen.viewModel.hasNext
                        onClicked: screen.viewModel.nextPage()
                    }
                }
            }
        }
    }

    Component {
        id: table
        Rectangle {
            color: screen.shades.card
            radius: 8
            border.color: screen.shades.divider
            ColumnLayout {
                anchors.fill: parent
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 12
                    Repeater {
                        model: ["Item Name", "Category", "Price", "Actions"]
                        delegate: Label {
                            required property string modelData
                            required property int index
                            Layout.fillWidth: true
                            Layout.preferredWidth: index === 0 ? 3 : 1
                            horizontalAlignment: index === 3 ? Text.AlignRight : Text.AlignLeft
                            text: modelData
                            font.bold: true
                            color: screen.shades.secondaryText
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: screen.shades.divider }
                ListView {
                    objectName: "catalogueTable"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: screen.viewModel.products
                    delegate: ItemDelegate {
                        id: tableRow
                        required property var record
                        width: ListView.view.width
                        enabled: true
                        contentItem: RowLayout {
                            spacing: 12
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.preferredWidth: 3
                                spacing: 8
                                ProductImage {
                                    product: tableRow.record
                                    Layout.preferredWidth: 32
                                    Layout.preferredHeight: 32
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: tableRow.record.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    MouseArea {
                                        anchors.fill: parent
                                        enabled: screen.viewModel.canUpdate
                                        onClicked: screen.viewModel.openEditor(tableRow.record.id)
                                    }
                                }
                                SyncBadge {
                                    objectName: "productSyncBadge"
                                    pending: screen.viewModel.pendingWrites[tableRow.record.id] === true
                                }
                            }
                            Label {
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                text: tableRow.record.category ? tableRow.record.category : "—"
                                textFormat: Text.PlainText
                                color: tableRow.record.category ? screen.shades.text : screen.shades.secondaryText
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                text: screen.viewModel.priceText(tableRow.record.price)
                            }
                            Item {
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                implicitHeight: editButton.implicitHeight
                                ToolButton {
                                    id: editButton
                                    anchors.right: parent.right
                                    enabled: screen.viewModel.canUpdate
                                    contentItem: AppIcon { name: "edit"; size: 20; color: AppColors.primary; opacity: parent.enabled ? 1 : 0.4 }
                                    onClicked: screen.viewModel.openEditor(tableRow.record.id)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: cardGrid
        GridView {
            id: grid
            objectName: "catalogueGrid"
            clip: true
            readonly property int columns: Math.max(1, Math.ceil((width + 12) / (220 + 12)))
            cellWidth: Math.floor(width / columns)
            cellHeight: (cellWidth - 12) / 0.85 + 12
            model: screen.viewModel.products
            delegate: Item {
                id: gridCell
                required property var record
                width: grid.cellWidth
                height: grid.cellHeight
                ItemDelegate {
                    anchors.fill: parent
                    anchors.margins: 6
                    opacity: gridCell.record.isAvailable ? 1 : 0.45
                    padding: 0
                    enabled: screen.viewModel.canUpdate
                    onClicked: screen.viewModel.openEditor(gridCell.record.id)
                    background: Rectangle { radius: 10; color: screen.shades.card; border.color: screen.shades.divider }
                    contentItem: ColumnLayout {
                        spacing: 4
                        ProductImage {
                            product: gridCell.record
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.margins: 6
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.leftMargin: 8
                            Layout.rightMargin: 8
                            spacing: 4
                            DietDot { tag: gridCell.record.dietaryTag }
                            Label {
                                Layout.fillWidth: true
                                text: gridCell.record.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Label { visible: gridCell.record.isSpecial; text: "⭐" }
                            SyncBadge {
                                objectName: "productSyncBadge"
                                pending: screen.viewModel.pendingWrites[gridCell.record.id] === true
                            }
                        }
                        Label {
                            Layout.leftMargin: 8
                            Layout.bottomMargin: 8
                            text: screen.viewModel.priceText(gridCell.record.price)
                            color: AppColors.primary
                            font.bold: true
                        }
                    }
                }
            }
        }
    }

    Component {
        id: phoneCards
        ListView {
            objectName: "catalogueCards"
            clip: true
            spacing: 8
            model: screen.viewModel.products
            delegate: ItemDelegate {
                id: card
                required property var record
                width: ListView.view.width
                opacity: card.record.isAvailable ? 1 : 0.45
                enabled: screen.viewModel.canUpdate
                onClicked: screen.viewModel.openEditor(card.record.id)
                background: Rectangle { radius: 10; color: screen.shades.card; border.color: screen.shades.divider }
                contentItem: RowLayout {
                    spacing: 8
                    DietDot { tag: card.record.dietaryTag }
                    ProductImage { product: card.record; Layout.preferredWidth: 48; Layout.preferredHeight: 48 }
                    Label {
                        Layout.fillWidth: true
                        text: card.record.name + (card.record.isSpecial ? " ⭐" : "")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    SyncBadge {
                        objectName: "productSyncBadge"
                        pending: screen.viewModel.pendingWrites[card.record.id] === true
                    }
                    ColumnLayout {
                        spacing: 2
                        Label { Layout.alignment: Qt.AlignRight; text: screen.viewModel.priceText(card.record.price); font.bold: true }
                        AppIcon {
                            Layout.alignment: Qt.AlignRight
                            name: screen.viewModel.canUpdate ? "edit" : "lock"
                            size: 16
                            color: screen.shades.secondaryText
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: progressDialog
        objectName: "importProgressDialog"
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        closePolicy: Popup.NoAutoClose
        visible: screen.viewModel.importing
        width: Math.min(screen.width - 32, 420)
        header: RowLayout {
            spacing: 8
            BusyIndicator { Layout.leftMargin: 16; Layout.topMargin: 12; implicitWidth: 24; implicitHeight: 24; running: progressDialog.visible }
            Label { Layout.topMargin: 12; text: "Importing Products..."; font.bold: true; font.pixelSize: 18 }
        }
        contentItem: ColumnLayout {
            spacing: 8
            ProgressBar { Layout.fillWidth: true; value: screen.viewModel.importProgress }
            Label { text: screen.viewModel.importProgressText }
            Label {
                visible: text.length > 0
                text: screen.viewModel.importSkippedText
                color: screen.amber
            }
        }
    }

    AppDialog {
        id: resultDialog
        objectName: "importResultDialog"
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        visible: screen.viewModel.resultShown
        width: Math.min(screen.width - 32, 460)
        onClosed: screen.viewModel.closeResult()
        readonly property int kind: screen.viewModel.resultKind
        header: RowLayout {
            spacing: 8
            AppIcon {
                Layout.leftMargin: 16
                Layout.topMargin: 16
                name: resultDialog.kind === ProductsWebScreenModel.Failed ? "error"
                    : resultDialog.kind === ProductsWebScreenModel.Warnings ? "warning" : "check_circle"
                color: resultDialog.kind === ProductsWebScreenModel.Failed ? screen.red
                    : resultDialog.kind === ProductsWebScreenModel.Warnings ? screen.amber : screen.green
            }
            Label {
                Layout.topMargin: 16
                text: screen.viewModel.resultTitle
                font.bold: true
                font.pixelSize: 18
            }
        }
        contentItem: ColumnLayout {
            spacing: 8
            RowLayout {
                visible: screen.viewModel.resultAddedText.length > 0
                AppIcon { name: "check"; size: 18; color: screen.green }
                Label { text: screen.viewModel.resultAddedText; color: screen.green }
            }
            RowLayout {
                visible: screen.viewModel.resultSkippedText.length > 0
                AppIcon { name: "skip_next"; size: 18; color: screen.amber }
                Label { text: screen.viewModel.resultSkippedText; color: screen.amber }
            }
            Label {
                visible: screen.viewModel.resultErrors.length > 0
                text: "Errors:"
                font.bold: true
                color: screen.red
            }
            ListView {
                objectName: "importErrors"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, 150)
                clip: true
                visible: count > 0
                model: screen.viewModel.resultErrors
                delegate: Label {
                    required property string modelData
                    width: ListView.view.width
                    text: "• " + modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: screen.red
                }
            }
        }
        footer: DialogButtonBox {
            background: null
            Button {
                text: "OK"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
    }

    ProductSheets {
        objectName: "productSheets"
        active: screen.visible
        messenger: screen.viewModel.snackBar
    }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
