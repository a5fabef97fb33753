import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The frame of the pickers: modal, closed by a tap outside or escape with no result, and
// handing the picker model's result (or null) to the caller's function and to `finished`.
// A page sets `Material.theme` to its own: popups in the overlay do not inherit it.
AppDialog {
    id: dialog

    required property QtObject pickerModel // with finished(result)
    property var pending: null
    property bool settled: true

    signal finished(var result)
    // Closed with no result: the picker's model cancels.
    signal dismissed()

    // Call before the model's open step; `done` may be left out.
    function begin(done) {
        pending = typeof done === "function" ? done : null
        settled = false
        open()
    }

    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    parent: Overlay.overlay
    anchors.centerIn: parent
    padding: 16
    topPadding: 8
    onClosed: if (!settled) dismissed()

    Connections {
        target: dialog.pickerModel
        function onFinished(result) {
            if (dialog.settled)
                return
            const done = dialog.pending
            dialog.pending = null
            dialog.settled = true
            if (dialog.visible)
                dialog.close()
            const value = result === undefined ? null : result
            dialog.finished(value)
            if (done !== null)
                done(value)
        }
    }
}
