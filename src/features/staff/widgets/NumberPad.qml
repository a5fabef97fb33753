import QtQuick
import QtQuick.Layouts

// The PIN pad of the staff sign-in: "1" to "9" in three rows, then "C", "0" and backspace.
// While not enabled no key reacts.
ColumnLayout {
    id: pad

    property bool padEnabled: true
    // Each runs on its key; digitAction takes the digit as a one-character text.
    property var digitAction: null
    property var backspaceAction: null
    property var clearAction: null

    spacing: 12

    function keyAction(call, argument) {
        if (!pad.padEnabled || typeof call !== "function")
            return null
        return argument === undefined ? function() { call() } : function() { call(argument) }
    }

    Repeater {
        model: [["1", "2", "3"], ["4", "5", "6"], ["7", "8", "9"]]
        delegate: RowLayout {
            required property var modelData
            Layout.alignment: Qt.AlignHCenter
            spacing: 16
            Repeater {
                model: parent.modelData
                delegate: PadButton {
                    required property string modelData
                    objectName: "padKey" + modelData
                    label: modelData
                    pressAction: pad.keyAction(pad.digitAction, modelData)
                }
            }
        }
    }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 16
        PadButton {
            objectName: "padKeyC"
            label: "C"
            pressAction: pad.keyAction(pad.clearAction)
        }
        PadButton {
            objectName: "padKey0"
            label: "0"
            pressAction: pad.keyAction(pad.digitAction, "0")
        }
        PadButton {
            objectName: "padKeyBackspace"
            glyph: "backspace"
            pressAction: pad.keyAction(pad.backspaceAction)
        }
    }
}
