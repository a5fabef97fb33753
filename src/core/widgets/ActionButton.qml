import QtQuick
import QtQuick.Templates as T
import core.widgets

// A button that starts one of its view-model's writes: it takes no press while that write runs,
// and inside a dialog none once the dialog begins to close, so a double press books once.
LabelButton {
    // The view-model (a ScreenModel) and the name its run() gives the write.
    property ScreenModel writer: null
    property string write: ""
    // The dialog it sits in, if any.
    property T.Popup dialog: null
    // Whatever else the press needs (a right, a filled form).
    property bool allowed: true

    enabled: allowed && writer !== null && writer.runningActions.indexOf(write) < 0 && (dialog === null || dialog.opened)
}
