import QtQuick
import QtQuick.Controls
import core.widgets
import QtQuick.Controls.Material
import QtQuick.Layouts
import features.hotels
import core.design
import core.routing

// "/hotels": the stores the user may open; opening one leads to the user's home page.
Page {
    id: screen

    property bool autoOpen: false
    Material.accent: "#10B981"
    readonly property HotelSelectorScreenModel viewModel: HotelSelectorScreenModel { autoOpen: screen.autoOpen }

    Connections {
        target: screen.viewModel
        function onNavigate(location) { Navigator.go(location) }
        function onMessage(text, tone, durationMs) { snack.show(text, durationMs) }
        function onCreateFailed(text) { errorDialog.text = text; errorDialog.open() }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: body.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: body
            x: 24; y: 24
            width: Math.min(screen.width - 48, 960)
            spacing: 16

            // Header: avatar and texts, the buttons beside them from 860 px up, else below.
            GridLayout {
                id: header
                Layout.fillWidth: true
                columns: width >= 860 ? 2 : 1
                columnSpacing: 16
                rowSpacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    Rectangle {
                        width: 48; height: 48; radius: 24
                        color: Material.accentColor
                        Label {
                            anchors.centerIn: parent
                            text: viewModel.avatarLetter
                            color: "white"
                            font.pixelSize: AppTypography.scaled(20)
                            font.bold: true
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "selectorTitle"
                            Layout.fillWidth: true
                            text: viewModel.title
                            font.pixelSize: AppTypography.scaled(24)
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            text: viewModel.email
                            textFormat: Text.PlainText
                            opacity: 0.7
                            elide: Text.ElideRight
                        }
                    }
                }
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    spacing: 8
                    LabelButton {
                        objectName: "createRestaurantButton"
                        visible: viewModel.showCreateButton
                        enabled: viewModel.creatingName.length === 0
                        highlighted: true
                        text: "+  Create Restaurant"
                        onClicked: createDialog.openFresh()
                    }
                    LabelButton {
                        objectName: "logoutButton"
                        text: "Logout"
                        flat: true
                        Material.foreground: Material.color(Material.Red)
                        onClicked: viewModel.logout()
                    }
                }
            }

            Label {
                objectName: "selectorSubtitle"
                text: viewModel.subtitle
                opacity: 0.7
            }

            AppCard {
                visible: viewModel.creatingName.length > 0
                Layout.fillWidth: true
                RowLayout {
                    anchors.fill: parent
                    spacing: 12
                    BusyIndicator { running: parent.parent.visible; visible: running; implicitWidth: 28; implicitHeight: 28 }
                    ColumnLayout {
                        Label { text: viewModel.creatingName; textFormat: Text.PlainText; font.bold: true }
                        Label { text: "Creating restaurant..."; opacity: 0.7 }
                    }
                }
            }

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: viewModel.status === ScreenModel.Loading
                         || (viewModel.status === ScreenModel.Empty && !viewModel.defaultStepDone)
                visible: running
            }

            Label {
                Layout.fillWidth: true
                visible: viewModel.status === ScreenModel.Failed
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: viewModel.errorText
            }

            ColumnLayout {
                objectName: "emptyState"
                Layout.alignment: Qt.AlignHCenter
                visible: viewModel.status === ScreenModel.Empty && viewModel.defaultStepDone
                         && viewModel.creatingName.length === 0
                spacing: 12
                Label { Layout.alignment: Qt.AlignHCenter; text: "🍽"; font.pixelSize: AppTypography.scaled(48) }
                Label { Layout.alignment: Qt.AlignHCenter; text: "No restaurants yet"; font.pixelSize: AppTypography.scaled(18) }
                LabelButton {
                    objectName: "createFirstRestaurantButton"
                    Layout.alignment: Qt.AlignHCenter
                    highlighted: true
                    text: "Create Your First Restaurant"
                    onClicked: createDialog.openFresh()
                }
            }

            Repeater {
                model: viewModel.status === ScreenModel.Ready ? viewModel.hotels : []
                delegate: AppCard {
                    id: card
                    objectName: "hotelCard"
                    required property var modelData
                    readonly property color roleColor: screen.viewModel.roleColor(modelData.role)
                    Layout.fillWidth: true
                    padding: 16
                    outline: card.modelData.isOwner ? Qt.rgba(card.roleColor.r, card.roleColor.g, card.roleColor.b, 0.4) : "transparent"

                    RowLayout {
                        anchors.fill: parent
                        spacing: 16
                        Rectangle {
                            width: 48; height: 48; radius: 10
                            color: Qt.rgba(card.roleColor.r, card.roleColor.g, card.roleColor.b, 0.15)
                            Label {
                                anchors.centerIn: parent
                                text: card.modelData.isOwner ? "🏪" : "🚪"
                                font.pixelSize: AppTypography.scaled(22)
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            Label {
                                Layout.fillWidth: true
                                text: card.modelData.name
                                textFormat: Text.PlainText
                                font.pixelSize: AppTypography.scaled(17)
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Row {
                                spacing: 8
                                Rectangle {
                                    objectName: "roleChip"
                                    radius: 12
                                    height: 24
                                    width: roleLabel.implicitWidth + 20
                                    color: Qt.rgba(card.roleColor.r, card.roleColor.g, card.roleColor.b, 0.15)
                                    Label {
                                        id: roleLabel
                                        anchors.centerIn: parent
                                        text: (card.modelData.isOwner ? "🛡 " : "🪪 ") + card.modelData.roleLabel
                                        textFormat: Text.PlainText
                                        color: card.roleColor
                                        font.pixelSize: AppTypography.scaled(12)
                                        font.bold: true
                                    }
                                }
                                Rectangle {
                                    objectName: "statusChip"
                                    visible: card.modelData.isOwner
                                    radius: 12
                                    height: 24
                                    width: statusLabel.implicitWidth + 20
                                    readonly property color tint: card.modelData.isActive ? "#16A34A" : "#DC2626"
                                    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)
                                    Label {
                                        id: statusLabel
                                        anchors.centerIn: parent
                                        text: card.modelData.isActive ? "✔ Active" : "⊖ Inactive"
                                        color: parent.tint
                                        font.pixelSize: AppTypography.scaled(12)
                                        font.bold: true
                                    }
                                    MouseArea {
                                        id: chipArea
                                        anchors.fill: parent
                                        enabled: viewModel.defaultStepDone
                                        hoverEnabled: true
                                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                                        onClicked: viewModel.toggleHotelStatus(card.modelData.id)
                                    }
                                    ToolTip.visible: chipArea.containsMouse
                                    ToolTip.text: !viewModel.defaultStepDone ? (card.modelData.isActive ? "Active" : "Inactive")
                                                  : card.modelData.isActive ? "Click to deactivate" : "Click to activate"
                                }
                            }
                        }
                        LabelButton {
                            objectName: "openButton"
                            visible: card.modelData.isActive
                            highlighted: true
                            enabled: viewModel.defaultStepDone && viewModel.openingStoreId.length === 0
                            text: viewModel.openingStoreId === card.modelData.id ? "" : "Open"
                            BusyIndicator {
                                anchors.centerIn: parent
                                width: 24; height: 24
                                running: viewModel.openingStoreId === card.modelData.id
                                visible: running
                            }
                            onClicked: viewModel.openHotel(card.modelData.id)
                        }
                        LabelButton {
                            visible: !card.modelData.isActive && card.modelData.isOwner && viewModel.defaultStepDone
                            text: "⇄  Set Active"
                            Material.foreground: Material.color(Material.Orange)
                            onClicked: viewModel.setHotelActive(card.modelData.id)
                        }
                        LabelButton {
                            visible: !card.modelData.isActive && (!card.modelData.isOwner || !viewModel.defaultStepDone)
                            enabled: false
                            text: "Disabled"
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: createDialog
        objectName: "createDialog"
        title: "Create Restaurant"
        modal: true
        Overlay.modal: ModalDim { dark: screen.Material.theme === Material.Dark }
        anchors.centerIn: parent
        width: Math.min(screen.width - 48, 420)
        function openFresh() {
            if (viewModel.creatingName.length > 0)
                return
            nameField.text = ""
            open()
            nameField.forceActiveFocus()
        }
        ColumnLayout {
            width: parent.width
            Label { text: "Restaurant Name" }
            TextField {
                id: nameField
                objectName: "restaurantNameField"
                Layout.fillWidth: true
                placeholderText: "e.g. Grand Palace"
                leftPadding: 36
                Label { x: 8; anchors.verticalCenter: parent.verticalCenter; text: "🍽" }
            }
        }
        footer: DialogButtonBox {
            background: null
            LabelButton { text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            LabelButton { text: "Create"; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: viewModel.createHotel(nameField.text)
    }

    AppDialog {
        id: errorDialog
        property alias text: errorLabel.text
        title: "Unable to Create Restaurant"
        modal: true
        Overlay.modal: ModalDim { dark: screen.Material.theme === Material.Dark }
        anchors.centerIn: parent
        width: Math.min(screen.width - 48, 420)
        Label { id: errorLabel; width: parent.width; wrapMode: Text.WordWrap; textFormat: Text.PlainText }
        footer: DialogButtonBox {
            background: null
            LabelButton { text: "Close"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
    }

    SnackBar {
        id: snack
        objectName: "snackBar"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 24
        width: Math.min(screen.width - 48, 560)
    }
}
