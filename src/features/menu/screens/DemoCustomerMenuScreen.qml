import QtQuick
import QtQuick.Controls
import core.widgets
import features.menu

// The demo menu link: the guest menu of the demo restaurant on a database of the page's own,
// behind a progress page while it is seeded and an error page with "Retry" when that failed.
Page {
    id: screen

    property string template: ""
    readonly property DemoCustomerMenuScreenModel viewModel: DemoCustomerMenuScreenModel {
        templateName: screen.template
    }
    readonly property bool failed: viewModel.status === ScreenModel.Failed

    header: ToolBar {
        visible: screen.failed
        implicitHeight: visible ? 56 : 0
        Label {
            anchors.centerIn: parent
            text: "Demo Menu"
            font.pixelSize: 20
            font.bold: true
        }
    }

    BusyIndicator {
        objectName: "demoMenuProgress"
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Loading
        running: visible
    }
    ErrorState {
        objectName: "demoMenuError"
        anchors.fill: parent
        visible: screen.failed
        message: screen.viewModel.errorText
        retry: () => screen.viewModel.retry()
    }
    Loader {
        objectName: "demoMenuPage"
        anchors.fill: parent
        active: screen.viewModel.status === ScreenModel.Ready
        sourceComponent: CustomerMenuScreen {
            hotelId: screen.viewModel.storeId
            restaurant: screen.viewModel.restaurantName
            demoMenu: screen.viewModel
        }
    }
}
