import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.widgets
import features.products

// Lays the product editor and the image library over the window when the page it sits in asks for it; `active`
// while that page is the one shown. Messages go to `messenger`, the page's snack bar.
Item {
    id: host

    property bool active: true
    property SnackBarHost messenger: null
    readonly property ProductSheetsModel viewModel: ProductSheetsModel {}

    Connections {
        target: host.active ? host.viewModel.editorRequests : null
        function onOpenRequested(product) {
            (editorSheet.createObject(host.Overlay.overlay, { product: product, messenger: host.messenger }) as AddProductModal).open()
        }
    }

    Connections {
        target: host.active ? host.viewModel.libraryRequests : null
        function onOpenRequested(selectionMode) {
            (libraryDialog.createObject(host.Overlay.overlay, { selectionMode: selectionMode }) as ImageLibraryDialog).open()
        }
    }

    Component {
        id: libraryDialog
        ImageLibraryDialog {
            objectName: "imageLibrary"
            Material.theme: host.Material.theme
            onChosen: entry => {
                if (selectionMode)
                    host.viewModel.answerLibrary(entry)
                destroy()
            }
        }
    }

    Component {
        id: editorSheet
        AddProductModal { objectName: "productEditor"; Material.theme: host.Material.theme; onClosed: destroy() }
    }
}
