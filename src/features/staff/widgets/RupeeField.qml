import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// An amount field of the register dialogs: "Rs. " before it, a decimal keyboard.
RowLayout {
    id: field

    property alias text: input.text
    property alias placeholderText: input.placeholderText
    property alias input: input

    function focusInput() { input.forceActiveFocus() }

    Label { text: "Rs. " }
    TextField {
        id: input
        objectName: field.objectName + "Input"
        Layout.fillWidth: true
        inputMethodHints: Qt.ImhFormattedNumbersOnly
    }
}
