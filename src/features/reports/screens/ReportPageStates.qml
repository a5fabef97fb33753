import QtQuick
import QtQuick.Controls
import core.design
import core.widgets
import features.permissions
import features.reports

// What every report page shows before its result: a progress indicator while its rights are
// unknown or it loads, the refusal without the right, a failed load's error with Retry, and the
// button that starts the first load. The page's content shows while `showsResult`.
Item {
    id: states

    required property ReportPageModel page
    // The objectNames' stem: "<name>Load", "<name>Error".
    required property string name
    required property string loadText
    readonly property bool shows: page.resolved && page.canView
    readonly property bool showsResult: shows && !page.loading && page.loaded && page.status !== ScreenModel.Failed

    anchors.fill: parent

    BusyIndicator {
        anchors.centerIn: parent
        visible: !states.page.resolved || (states.shows && states.page.loading)
        running: visible
    }
    PermissionDeniedView {
        anchors.fill: parent
        visible: states.page.resolved && !states.page.canView
        message: states.page.deniedText
    }
    ErrorState {
        objectName: states.name + "Error"
        anchors.fill: parent
        visible: states.shows && !states.page.loading && states.page.status === ScreenModel.Failed
        message: states.page.errorText
        retry: function() { states.page.load() }
    }
    Button {
        objectName: states.name + "Load"
        anchors.centerIn: parent
        visible: states.shows && !states.page.loading && !states.page.loaded && states.page.status !== ScreenModel.Failed
        highlighted: true
        text: states.loadText
        onClicked: states.page.load()
    }
}
