import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.billing

// The till's two equal buttons under the search, "Specials" and "Combos", with their sheets.
// The specials are taken once as the sheet opens; the combos follow the store while it is open.
RowLayout {
    id: pickers

    property PosWebScreenModel viewModel: null

    spacing: 12

    component PickerButton: Button {
        id: button
        property string iconName: ""
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        flat: false
        contentItem: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            AppIcon {
                name: button.iconName
                size: 20
                color: AppColors.primary
            }
            Label {
                textFormat: Text.PlainText
                text: button.text
                font.weight: Font.DemiBold
                color: AppColors.primary
            }
            Item { Layout.fillWidth: true }
        }
    }

    PickerButton {
        objectName: "specialsButton"
        text: "Specials"
        iconName: "star"
        enabled: pickers.viewModel !== null
        onClicked: {
            specialsSheet.rows = pickers.viewModel.specialsForQml()
            specialsSheet.open()
        }
    }
    PickerButton {
        objectName: "combosButton"
        text: "Combos"
        iconName: "restaurant_menu"
        enabled: pickers.viewModel !== null
        onClicked: combosSheet.open()
    }

    TillPickSheet {
        id: specialsSheet
        objectName: "specialsSheet"
        Material.theme: pickers.Material.theme
        message: rows.length === 0 ? "No specials available" : ""
        onPicked: function(rowId) {
            pickers.viewModel.addProduct(rowId)
            close()
        }
    }
    TillPickSheet {
        id: combosSheet
        objectName: "combosSheet"
        Material.theme: pickers.Material.theme
        readonly property CombosSheetModel combos: pickers.viewModel ? pickers.viewModel.combos : null
        rows: combos ? combos.rows : []
        busy: combos ? combos.busy : false
        message: combos ? combos.notice : ""
        onAboutToShow: if (combos) combos.open()
        onClosed: if (combos) combos.close()
        onPicked: function(rowId) {
            combos.pick(rowId)
            close()
        }
    }
}
