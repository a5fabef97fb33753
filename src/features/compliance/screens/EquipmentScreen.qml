import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.compliance

// "/equipment": the store's equipment by name, a service due flagged; the add sheet and the
// log-service dialog.
RegisterFrame {
    id: screen

    readonly property EquipmentScreenModel viewModel: EquipmentScreenModel {}
    readonly property color dueColour: "#FF9800"
    model: viewModel
    pageTitle: "Equipment"
    addLabel: "Add Equipment"
    notice: viewModel.notice
    onAddPressed: {
        if (!viewModel.openForm())
            return
        for (const field of [equipmentName, equipmentBrand, equipmentSerial])
            field.text = ""
        addSheet.open()
    }

    Connections {
        target: screen.viewModel
        function onEquipmentAdded() { addSheet.close() }
        function onServiceLogged() { serviceDialog.close() }
    }

    ListView {
        objectName: "equipmentList"
        anchors.fill: parent
        anchors.margins: 8
        bottomMargin: 80
        visible: screen.viewModel.status === ScreenModel.Ready
        spacing: 6
        clip: true
        model: screen.viewModel.equipment
        delegate: AppCard {
            id: card
            required property var record
            property bool expanded: false
            objectName: "equipmentCard"
            width: ListView.view.width
            contentItem: ColumnLayout {
                spacing: 4
                ItemDelegate {
                    objectName: "equipmentTile"
                    Layout.fillWidth: true
                    onClicked: card.expanded = !card.expanded
                    contentItem: RowLayout {
                        spacing: 12
                        Label { text: "🔧"; font.pixelSize: 20; color: card.record.serviceDue ? screen.dueColour : screen.shades.text }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: card.record.name
                                textFormat: Text.PlainText
                                font.weight: Font.DemiBold
                                color: screen.shades.text
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: card.record.subtitle
                                textFormat: Text.PlainText
                                color: screen.shades.secondaryText
                                elide: Text.ElideRight
                            }
                        }
                        Label {
                            visible: card.record.serviceDue
                            text: "SERVICE DUE"
                            font.pixelSize: 10
                            color: "white"
                            padding: 6
                            background: Rectangle { radius: 8; color: screen.dueColour }
                        }
                        Label { text: card.expanded ? "▲" : "▼"; color: screen.shades.secondaryText }
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    visible: card.expanded
                    spacing: 4
                    Label {
                        visible: card.record.nextServiceText.length > 0
                        text: card.record.nextServiceText
                        textFormat: Text.PlainText
                        color: screen.shades.text
                    }
                    Label {
                        visible: card.record.amcVendorText.length > 0
                        text: card.record.amcVendorText
                        textFormat: Text.PlainText
                        color: screen.shades.text
                    }
                    Label {
                        visible: card.record.amcVendorText.length > 0 && card.record.amcPhone.length > 0
                        text: card.record.amcPhone
                        textFormat: Text.PlainText
                        color: screen.shades.secondaryText
                    }
                    Rectangle {
                        visible: card.record.services.length > 0
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: screen.shades.divider
                    }
                    Label {
                        visible: card.record.services.length > 0
                        text: "Service History"
                        font.weight: Font.DemiBold
                        color: screen.shades.text
                    }
                    Repeater {
                        model: card.record.services
                        delegate: RowLayout {
                            id: serviceLine
                            required property var modelData
                            Layout.fillWidth: true
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label {
                                    text: serviceLine.modelData.description
                                    textFormat: Text.PlainText
                                    color: screen.shades.text
                                }
                                Label {
                                    text: serviceLine.modelData.line
                                    textFormat: Text.PlainText
                                    font.pixelSize: 12
                                    color: screen.shades.secondaryText
                                }
                            }
                            Label {
                                text: serviceLine.modelData.vendorName
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: screen.shades.secondaryText
                            }
                        }
                    }
                    Button {
                        objectName: "logServiceButton"
                        flat: true
                        text: "➕ Log Service"
                        enabled: screen.viewModel.canUpdate
                        onClicked: {
                            if (!screen.viewModel.openServiceForm(card.record.id))
                                return
                            for (const field of [serviceDescription, serviceCost, serviceVendor])
                                field.text = ""
                            serviceDialog.open()
                        }
                    }
                }
            }
        }
    }

    RegisterSheet {
        id: addSheet
        objectName: "addEquipmentSheet"
        shades: screen.shades
        sheetTitle: "Add Equipment"
        TextField { id: equipmentName; objectName: "equipmentName"; Layout.fillWidth: true; placeholderText: "Equipment Name" }
        TextField { id: equipmentBrand; objectName: "equipmentBrand"; Layout.fillWidth: true; placeholderText: "Brand (optional)" }
        TextField {
            id: equipmentSerial
            objectName: "equipmentSerial"
            Layout.fillWidth: true
            placeholderText: "Serial Number (optional)"
        }
        ActionButton {
            objectName: "addEquipmentButton"
            Layout.fillWidth: true
            highlighted: true
            writer: screen.viewModel
            write: "addEquipment"
            text: "Add Equipment"
            onClicked: screen.viewModel.addEquipment(equipmentName.text, equipmentBrand.text, equipmentSerial.text)
        }
    }

    AppDialog {
        id: serviceDialog
        objectName: "serviceDialog"
        Material.accent: AppColors.primary
        anchors.centerIn: parent
        parent: Overlay.overlay
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        title: "Log Service"
        width: Math.min(screen.width - 32, 400)
        contentItem: ColumnLayout {
            spacing: 8
            TextField { id: serviceDescription; objectName: "serviceDescription"; Layout.fillWidth: true; placeholderText: "Description" }
            TextField {
                id: serviceCost
                objectName: "serviceCost"
                Layout.fillWidth: true
                placeholderText: "Cost (₹)"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }
            TextField { id: serviceVendor; objectName: "serviceVendor"; Layout.fillWidth: true; placeholderText: "Vendor Name (optional)" }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: serviceDialog.close() }
            ActionButton {
                objectName: "logButton"
                text: "Log"
                highlighted: true
                writer: screen.viewModel
                write: "logService"
                onClicked: screen.viewModel.logService(serviceDescription.text, serviceCost.text, serviceVendor.text)
            }
        }
    }
}
