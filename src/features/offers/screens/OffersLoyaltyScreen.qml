import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.permissions
import features.offers
import features.khata

// "/offers": the store's offers and its loyalty programme, in five sections chosen by a row of
// chips (or a swipe): Overview, Offers, Customers, Points & usage and Settings.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property OffersLoyaltyScreenModel viewModel: OffersLoyaltyScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool shows: viewModel.resolved && viewModel.canView
    readonly property var sectionNames: ["Overview", "Offers", "Customers", "Points & usage", "Settings"]

    background: Rectangle { color: screen.shades.scaffold }

    header: ColumnLayout {
        visible: screen.shows
        spacing: 0
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            text: "Offers & Loyalty"
            font.pixelSize: 20
            font.bold: true
            padding: 12
            color: screen.shades.text
        }
        Flow {
            objectName: "loyaltySectionChips"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            spacing: 8
            Repeater {
                model: screen.sectionNames
                delegate: Button {
                    required property string modelData
                    required property int index
                    objectName: "loyaltySection" + index
                    // "&" would mark a shortcut.
                    text: modelData.replace("&", "&&")
                    flat: sections.currentIndex !== index
                    highlighted: sections.currentIndex === index
                    onClicked: sections.currentIndex = index
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.resolved
        running: visible
    }
    PermissionDeniedView {
        anchors.fill: parent
        visible: screen.viewModel.resolved && !screen.viewModel.canView
        message: "Offers & Loyalty access is required."
    }

    component Centred: Label {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: screen.shades.secondaryText
    }

    component Card: Rectangle {
        id: card
        property string title
        property string subtitle
        default property alias actions: actionRow.data
        implicitHeight: Math.max(cardText.implicitHeight, actionRow.implicitHeight) + 24
        radius: 12
        color: screen.shades.card
        border.color: screen.shades.divider
        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
            ColumnLayout {
                id: cardText
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    color: screen.shades.text
                }
                Label {
                    Layout.fillWidth: true
                    text: card.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: screen.shades.secondaryText
                }
            }
            RowLayout { id: actionRow; spacing: 0 }
        }
    }

    component Note: Label {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: screen.shades.secondaryText
    }

    SwipeView {
        id: sections
        objectName: "loyaltySections"
        anchors.fill: parent
        visible: screen.shows
        clip: true
        currentIndex: 0

        // Overview: the programme's state, six counts and the offers line.
        Item {
            BusyIndicator {
                anchors.centerIn: parent
                visible: screen.viewModel.enrolledLoading
                running: visible
            }
            Centred {
                visible: screen.viewModel.enrolledError.length > 0
                text: screen.viewModel.enrolledError
            }
            Flickable {
                objectName: "loyaltyOverview"
                anchors.fill: parent
                visible: !screen.viewModel.enrolledLoading && screen.viewModel.enrolledError.length === 0
                contentHeight: overview.implicitHeight + 32
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                ColumnLayout {
                    id: overview
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12
                    ProgressBar {
                        Layout.fillWidth: true
                        visible: screen.viewModel.settingsLoading
                        indeterminate: visible
                    }
                    Note {
                        visible: screen.viewModel.settingsError.length > 0
                        text: screen.viewModel.settingsError
                    }
                    Card {
                        objectName: "loyaltyProgramCard"
                        Layout.fillWidth: true
                        visible: !screen.viewModel.settingsLoading && screen.viewModel.settingsError.length === 0
                        title: screen.viewModel.programActive ? "Loyalty program is active" : "Loyalty program is paused"
                        subtitle: "Configure reward rules before enabling. Branch sharing can be set up in Settings."
                        AppIcon {
                            name: screen.viewModel.programActive ? "loyalty" : "pause_circle"
                            size: 28
                            color: AppColors.primary
                        }
                    }
                    Flow {
                        objectName: "loyaltyMetrics"
                        Layout.fillWidth: true
                        spacing: 12
                        Repeater {
                            model: screen.viewModel.metrics
                            delegate: Rectangle {
                                id: metric
                                required property var modelData
                                width: 215
                                height: 88
                                radius: 12
                                color: screen.shades.card
                                border.color: screen.shades.divider
                                Column {
                                    anchors.fill: parent
                                    anchors.margins: 12
                                    spacing: 4
                                    Label {
                                        text: metric.modelData.value
                                        textFormat: Text.PlainText
                                        font.pixelSize: 24
                                        font.bold: true
                                        color: screen.shades.text
                                    }
                                    Label {
                                        text: metric.modelData.label
                                        textFormat: Text.PlainText
                                        color: screen.shades.secondaryText
                                    }
                                }
                            }
                        }
                    }
                    ProgressBar {
                        Layout.fillWidth: true
                        visible: screen.viewModel.offersLoading
                        indeterminate: visible
                    }
                    Label {
                        objectName: "loyaltyOffersLine"
                        Layout.fillWidth: true
                        text: screen.viewModel.offersError.length > 0 ? screen.viewModel.offersError : screen.viewModel.offersLine
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.weight: Font.DemiBold
                        color: screen.shades.text
                    }
                    Note {
                        text: "Points are awarded after paid bills sync to the server. Credit bills earn only after full bill-level collection in Khata. CSV imports and split-payment bills do not earn points. Select an enrolled customer at checkout to record a visit."
                    }
                    Note {
                        text: "Use Points & usage to reverse rewards after a refund. This reverses rewards only; it does not refund payment or alter Khata balances."
                    }
                }
            }
        }

        // Offers: one card per offer, newest first, with the new-offer button.
        Item {
            BusyIndicator {
                anchors.centerIn: parent
                visible: screen.viewModel.offersLoading
                running: visible
            }
            Centred {
                visible: screen.viewModel.offersError.length > 0
                text: screen.viewModel.offersError
            }
            Centred {
                objectName: "offersEmpty"
                visible: !screen.viewModel.offersLoading && screen.viewModel.offersError.length === 0
                         && screen.viewModel.offers.count === 0
                text: "Create a fixed or percentage offer for your customers."
            }
            ListView {
                objectName: "offersList"
                anchors.fill: parent
                anchors.margins: 16
                visible: screen.viewModel.offersError.length === 0
                spacing: 8
                clip: true
                model: screen.viewModel.offers
                footer: Item { height: 100 }
                delegate: Card {
                    id: offerCard
                    required property var record
                    width: ListView.view.width
                    title: record.code
                    subtitle: record.usage + "\n" + record.availability
                    ToolButton {
                        objectName: "editOffer/" + offerCard.record.id
                        visible: screen.viewModel.canUpdate
                        contentItem: AppIcon { name: "edit"; size: 20; color: screen.shades.text }
                        ToolTip.visible: hovered
                        ToolTip.text: "Edit offer"
                        onClicked: offerForm.show(offerCard.record.id)
                    }
                    ToolButton {
                        objectName: "toggleOffer/" + offerCard.record.id
                        visible: screen.viewModel.canUpdate
                        contentItem: AppIcon {
                            name: offerCard.record.isActive ? "pause" : "play_arrow"
                            size: 20
                            color: screen.shades.text
                        }
                        enabled: screen.viewModel.runningActions.indexOf("toggleOffer" + offerCard.record.id) < 0
                        ToolTip.visible: hovered
                        ToolTip.text: offerCard.record.isActive ? "Pause offer" : "Activate offer"
                        onClicked: screen.viewModel.toggleOffer(offerCard.record.id)
                    }
                }
            }
            Button {
                objectName: "newOfferButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 24
                visible: screen.viewModel.canCreate
                highlighted: true
                text: "+  New offer"
                onClicked: offerForm.show("")
            }
        }

        // Customers: the credit customers beside their enrolment.
        Item {
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 8
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    TextField {
                        objectName: "loyaltyCustomerSearch"
                        width: 280
                        placeholderText: "Search name or phone"
                        leftPadding: 36
                        onTextChanged: screen.viewModel.search = text
                        AppIcon {
                            anchors.left: parent.left
                            anchors.leftMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            name: "search"
                            size: 20
                            color: screen.shades.secondaryText
                        }
                    }
                    Button {
                        objectName: "enrollCustomerButton"
                        text: "Enroll / edit customer"
                        enabled: screen.viewModel.canCreate
                        onClicked: screen.viewModel.enroll("")
                    }
                    Button {
                        objectName: "createCustomerButton"
                        visible: screen.viewModel.canCreateCustomer
                        text: "Create customer"
                        onClicked: (addCustomerSheet.createObject(Overlay.overlay, { messenger: screen.viewModel.snackBar }) as AddCustomerModal).open()
                    }
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: screen.viewModel.customersLoading
                        running: visible
                    }
                    Centred {
                        visible: screen.viewModel.customersError.length > 0
                        text: screen.viewModel.customersError
                    }
                    Centred {
                        objectName: "loyaltyCustomersEmpty"
                        visible: !screen.viewModel.customersLoading && screen.viewModel.customersError.length === 0
                                 && screen.viewModel.customers.count === 0
                        text: "No customers found."
                    }
                    ListView {
                        objectName: "loyaltyCustomersList"
                        anchors.fill: parent
                        visible: screen.viewModel.customersError.length === 0
                        spacing: 8
                        clip: true
                        model: screen.viewModel.customers
                        delegate: Card {
                            id: customerCard
                            required property var record
                            width: ListView.view.width
                            title: record.title
                            subtitle: record.subtitle
                            ToolButton {
                                objectName: "enrollRow/" + customerCard.record.id
                                visible: screen.viewModel.canCreate
                                contentItem: AppIcon {
                                    name: customerCard.record.enrolled ? "edit" : "person_add"
                                    size: 20
                                    color: screen.shades.text
                                }
                                ToolTip.visible: hovered
                                ToolTip.text: customerCard.record.enrolled ? "Edit enrollment" : "Enroll customer"
                                onClicked: screen.viewModel.enroll(customerCard.record.id)
                            }
                        }
                    }
                }
            }
        }

        // Points & usage: the latest reward records, each reversible once.
        Item {
            BusyIndicator {
                anchors.centerIn: parent
                visible: screen.viewModel.ledgerLoading
                running: visible
            }
            Centred {
                visible: screen.viewModel.ledgerError.length > 0
                text: screen.viewModel.ledgerError
            }
            Centred {
                objectName: "ledgerEmpty"
                visible: !screen.viewModel.ledgerLoading && screen.viewModel.ledgerError.length === 0
                         && screen.viewModel.ledger.count === 0
                text: "No reward activity yet."
            }
            ListView {
                objectName: "rewardRecords"
                anchors.fill: parent
                anchors.margins: 16
                visible: screen.viewModel.ledgerError.length === 0 && screen.viewModel.ledger.count > 0
                spacing: 8
                clip: true
                model: screen.viewModel.ledger
                header: Note {
                    width: ListView.view.width
                    bottomPadding: 8
                    text: "Latest 100 reward records. Reversal affects rewards only, not the payment. Negative balances offset future earnings after spent rewards are reversed."
                }
                delegate: Card {
                    id: recordCard
                    required property var record
                    width: ListView.view.width
                    title: record.title
                    subtitle: record.subtitle
                    Button {
                        objectName: "reverse/" + recordCard.record.id
                        visible: screen.viewModel.canUpdate && recordCard.record.reversible
                        flat: true
                        text: "Reverse"
                        onClicked: reverseDialog.ask(recordCard.record.billId)
                    }
                }
            }
        }

        // Settings: the reward rules, a new form for each change of the stored ones.
        Item {
            id: settingsPage
            BusyIndicator {
                anchors.centerIn: parent
                visible: screen.viewModel.settingsLoading
                running: visible
            }
            Centred {
                visible: screen.viewModel.settingsError.length > 0
                text: screen.viewModel.settingsError
            }
            Repeater {
                model: screen.viewModel.settingsKey.length > 0 ? [screen.viewModel.settingsKey] : []
                delegate: LoyaltySettingsForm {
                    width: settingsPage.width
                    height: settingsPage.height
                    editable: screen.viewModel.canUpdate
                    messenger: screen.viewModel.snackBar
                }
            }
        }
    }

    Connections {
        target: screen.viewModel
        function onEnrollmentOpened(customerId: string) { enrollmentDialog.show(customerId) }
    }

    OfferForm { id: offerForm }
    EnrollmentDialog { id: enrollmentDialog }

    Component {
        id: addCustomerSheet
        AddCustomerModal { objectName: "addCustomerModal"; Material.theme: screen.Material.theme; onClosed: destroy() }
    }

    AppDialog {
        id: reverseDialog
        objectName: "reverseDialog"
        property string billId

        function ask(bill) {
            billId = bill
            reasonField.text = ""
            open()
        }

        title: "Reverse all rewards for this bill?"
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        parent: Overlay.overlay
        anchors.centerIn: parent
        Material.accent: AppColors.primary
        contentItem: TextField {
            id: reasonField
            objectName: "reversalReason"
            implicitWidth: 360
            placeholderText: "Refund / reversal reason"
        }
        footer: DialogButtonBox {
            background: null
            Button {
                objectName: "reversalCancel"
                flat: true
                text: "Cancel"
                onClicked: reverseDialog.close()
            }
            Button {
                objectName: "reversalConfirm"
                flat: true
                text: "Reverse rewards"
                onClicked: {
                    reverseDialog.close()
                    screen.viewModel.reverse(reverseDialog.billId, reasonField.text)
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
