import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.design

// A text field under its label. The filter (text → kept text) runs on every edit; the
// validator (text → message, empty when valid) shows its message under the field.
Column {
    id: root

    property string label: ""
    property string hint: ""
    property alias text: field.text
    property int inputMethodHints: Qt.ImhNone
    property bool readOnly: false
    property int maximumLines: 1
    property int maximumLength: 32767
    property string prefixIcon: ""
    property string prefixText: ""
    property var inputFilter: null
    property var validator: null
    readonly property string errorText: typeof validator === "function" ? (validator(field.text) || "") : ""
    readonly property alias field: field

    spacing: 8

    Label {
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: AppTypography.scaled(16)
        font.weight: Font.Medium
        opacity: 0.7
        visible: text.length > 0
    }

    TextField {
        id: field
        width: root.width
        placeholderText: root.hint
        readOnly: root.readOnly
        maximumLength: root.maximumLength
        inputMethodHints: root.inputMethodHints
        echoMode: TextInput.Normal
        leftPadding: (prefixGlyph.visible ? 36 : 16) + prefix.implicitWidth
        rightPadding: 16
        topPadding: 14
        bottomPadding: 14
        background: FilledFieldBackground { control: field; error: root.errorText.length > 0 }
        onTextEdited: {
            if (typeof root.inputFilter !== "function")
                return
            const kept = root.inputFilter(text)
            if (kept !== text)
                text = kept
        }

        AppIcon {
            id: prefixGlyph
            name: root.prefixIcon
            visible: root.prefixIcon.length > 0
            size: 20
            color: Material.hintTextColor
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            id: prefix
            text: root.prefixText
            textFormat: Text.PlainText
            anchors.left: prefixGlyph.visible ? prefixGlyph.right : parent.left
            anchors.leftMargin: prefixGlyph.visible ? 6 : 16
            anchors.verticalCenter: parent.verticalCenter
            font: field.font
        }
    }

    Label {
        text: root.errorText
        textFormat: Text.PlainText
        visible: text.length > 0
        color: Material.color(Material.Red)
        font.pixelSize: AppTypography.scaled(12)
    }
}
