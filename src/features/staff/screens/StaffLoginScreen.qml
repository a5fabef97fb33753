import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.staff
import core.routing

// "/staff-login": a PIN staff member signs in on the store's shared device, the e-mail first,
// then four digits on the pad.
Page {
    id: screen

    font.family: AppTypography.family
    readonly property StaffLoginScreenModel viewModel: StaffLoginScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    function goBack() {
        if (viewModel.pinStep)
            viewModel.backToEmail()
        else
            Navigator.back(viewModel.ownerHome)
    }

    background: Rectangle { color: screen.shades.scaffold }

    Connections {
        target: screen.viewModel
        function onSignedIn(homeRoute) { Navigator.go(homeRoute) }
    }

    header: ToolBar {
        visible: !screen.viewModel.busy
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                contentItem: AppIcon { name: "arrow_back"; size: 22; color: screen.shades.text }
                onClicked: screen.goBack()
            }
            Label {
                Layout.fillWidth: true
                text: "Staff Login"
                font.pixelSize: 18
                font.bold: true
                color: screen.shades.text
            }
        }
    }

    SplashScreen {
        anchors.fill: parent
        visible: screen.viewModel.busy
        message: "Signing in..."
    }

    Flickable {
        anchors.fill: parent
        visible: !screen.viewModel.busy
        contentHeight: Math.max(height, content.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(24, (parent.height - implicitHeight) / 2)
            width: Math.min(screen.width - 48, 400)
            spacing: 16

            AppIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "badge"
                size: 64
                color: screen.Material.primary
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Staff Login"
                font.pixelSize: AppTypography.scaled(24)
                font.bold: true
                color: screen.shades.text
            }
            Label {
                objectName: "stepHint"
                Layout.alignment: Qt.AlignHCenter
                text: screen.viewModel.pinStep ? "Enter your 4-digit PIN" : "Enter your email to continue"
                color: screen.shades.secondaryText
            }

            AppTextField {
                id: emailField
                objectName: "emailField"
                Layout.fillWidth: true
                visible: !screen.viewModel.pinStep
                label: "Email"
                prefixIcon: "email"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                text: screen.viewModel.email
                Component.onCompleted: field.forceActiveFocus()
                Connections {
                    target: emailField.field
                    function onTextEdited() { screen.viewModel.email = emailField.field.text }
                    function onAccepted() { screen.viewModel.submitEmail() }
                }
            }
            Button {
                objectName: "continueButton"
                Layout.fillWidth: true
                visible: !screen.viewModel.pinStep
                highlighted: true
                text: "Continue"
                onClicked: screen.viewModel.submitEmail()
            }

            Rectangle {
                Layout.fillWidth: true
                visible: screen.viewModel.pinStep
                implicitHeight: 48
                radius: 8
                color: screen.shades.card
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    AppIcon { name: "email"; size: 20; color: screen.shades.secondaryText }
                    Label {
                        objectName: "pinStepEmail"
                        Layout.fillWidth: true
                        text: screen.viewModel.shownEmail
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: screen.shades.text
                    }
                    Button {
                        objectName: "changeEmailButton"
                        flat: true
                        text: "Change"
                        onClicked: screen.viewModel.backToEmail()
                    }
                }
            }
            Row {
                objectName: "pinDots"
                Layout.alignment: Qt.AlignHCenter
                visible: screen.viewModel.pinStep
                spacing: 16
                Repeater {
                    model: 4
                    delegate: Rectangle {
                        required property int index
                        width: 18
                        height: 18
                        radius: 9
                        border.width: 2
                        border.color: screen.Material.primary
                        color: index < screen.viewModel.pinLength ? screen.Material.primary : "transparent"
                    }
                }
            }
            NumberPad {
                objectName: "numberPad"
                Layout.alignment: Qt.AlignHCenter
                visible: screen.viewModel.pinStep
                padEnabled: !screen.viewModel.busy
                digitAction: function(d) { screen.viewModel.digit(d) }
                backspaceAction: function() { screen.viewModel.backspace() }
                clearAction: function() { screen.viewModel.clear() }
            }

            Label {
                objectName: "errorLabel"
                Layout.fillWidth: true
                visible: screen.viewModel.errorMessage !== ""
                text: screen.viewModel.errorMessage
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: screen.Material.color(Material.Red)
            }

            Button {
                objectName: "clockOutButton"
                Layout.fillWidth: true
                visible: screen.viewModel.signedInName !== ""
                enabled: !screen.viewModel.clockingOut
                flat: true
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    AppIcon { name: "logout"; size: 20; color: screen.Material.accent }
                    Label {
                        text: "Clock out " + screen.viewModel.signedInName
                        textFormat: Text.PlainText
                        color: screen.Material.accent
                    }
                    Item { Layout.fillWidth: true }
                }
                background: Rectangle {
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: screen.shades.outline
                }
                onClicked: screen.viewModel.clockOut()
            }
        }
    }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
