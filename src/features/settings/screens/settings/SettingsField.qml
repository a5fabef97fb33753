import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets

// A filled text field of the workspace: it shows `value` and reports each edit through
// `edited`; with `lines` above 1 it takes line breaks.
ColumnLayout {
    id: root
    property string label: ""
    property bool required: false
    property string value: ""
    property string hint: ""
    property int lines: 1
    property int maximumLength: 32767
    property bool editable: true
    property int inputMethodHints: Qt.ImhNone
    readonly property Item input: root.lines > 1 ? area : line
    signal edited(string text)

    Layout.fillWidth: true
    spacing: 6

    FieldLabel { visible: root.label !== ""; label: root.label; required: root.required }
    TextField {
        id: line
        objectName: root.objectName + "Input"
        visible: root.lines <= 1
        Layout.fillWidth: true
        text: root.value
        placeholderText: root.hint
        maximumLength: root.maximumLength
        enabled: root.editable
        inputMethodHints: root.inputMethodHints
        leftPadding: 16
        rightPadding: 16
        topPadding: 14
        bottomPadding: 14
        background: FilledFieldBackground { control: line }
        Material.accent: AppColors.primary
        onTextEdited: root.edited(text)
    }
    TextArea {
        id: area
        objectName: root.objectName + "Area"
        visible: root.lines > 1
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(implicitHeight, root.lines * 24 + 16)
        text: root.value
        placeholderText: root.hint
        wrapMode: TextEdit.Wrap
        enabled: root.editable
        leftPadding: 16
        rightPadding: 16
        topPadding: 14
        bottomPadding: 14
        background: FilledFieldBackground { control: area }
        Material.accent: AppColors.primary
        onTextChanged: if (activeFocus && text !== root.value) root.edited(text)
    }
}
