import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.settings

// "/settings/network": the switch that opens this machine's store to the restaurant's network,
// with the address, the pairing code other machines join by and the guest pages' address; and
// joining another machine's store by its code.
Page {
    id: screen
    objectName: "storeNetworkScreen"

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property StoreNetworkScreenModel viewModel: StoreNetworkScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    background: Rectangle { color: screen.shades.scaffold }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(parent.width - 32, 720)
            x: 16
            spacing: 16

            Item { Layout.preferredHeight: 8 }

            Label {
                visible: !screen.viewModel.available
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                color: screen.shades.secondaryText
                text: "This program runs without a store of its own here, so there is nothing to share."
            }

            // This machine's store, for the other machines and the guests' phones.
            AppCard {
                objectName: "networkCard"
                visible: screen.viewModel.available && !screen.viewModel.joined
                Layout.fillWidth: true
                padding: 20

                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 12

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                text: "Open the store to the restaurant's network"
                                font.pixelSize: 17
                                font.weight: Font.DemiBold
                                color: screen.shades.text
                            }
                            Label {
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                color: screen.shades.secondaryText
                                text: "Other tills, the kitchen screen and guests' phones on this network reach this "
                                      + "machine's store. Off: only this machine does."
                            }
                        }
                        AppSwitch {
                            objectName: "openSwitch"
                            checked: screen.viewModel.open
                            enabled: screen.viewModel.canChange
                            Material.accent: AppColors.primary
                            onToggled: screen.viewModel.setOpen(checked)
                            Accessible.name: "Open the store to the restaurant's network"
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        visible: screen.viewModel.addresses.length > 0
                        spacing: 12
                        Label { text: "Address"; color: screen.shades.secondaryText }
                        ComboBox {
                            objectName: "addressBox"
                            Layout.fillWidth: true
                            model: screen.viewModel.addresses
                            currentIndex: screen.viewModel.addressIndex
                            enabled: screen.viewModel.canChange
                            Material.accent: AppColors.primary
                            onActivated: index => screen.viewModel.chooseAddress(index)
                        }
                    }

                    Label {
                        visible: !screen.viewModel.canChange
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        color: screen.shades.secondaryText
                        text: "Only the store's owner changes who reaches it."
                    }

                    ColumnLayout {
                        visible: screen.viewModel.open
                        Layout.fillWidth: true
                        spacing: 6
                        Rectangle { Layout.fillWidth: true; height: 1; color: screen.shades.divider }
                        Label { text: "Pairing code"; color: screen.shades.secondaryText; Layout.topMargin: 6 }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: codeText.implicitHeight + 24
                            radius: 8
                            color: AppColors.primaryBg
                            Label {
                                id: codeText
                                objectName: "pairingCodeText"
                                anchors.centerIn: parent
                                width: parent.width - 24
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.WrapAnywhere
                                textFormat: Text.PlainText
                                font.family: "monospace"
                                font.pixelSize: 20
                                font.weight: Font.DemiBold
                                color: AppColors.primaryDark
                                text: screen.viewModel.pairingCode
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            color: screen.shades.secondaryText
                            text: "Type this code on the other machine, under Settings › Store Network › Join. "
                                  + "It names this machine's certificate: nobody else can pass for it."
                        }
                        Label { text: "Guest pages"; color: screen.shades.secondaryText; Layout.topMargin: 6 }
                        Label {
                            objectName: "guestAddressText"
                            textFormat: Text.PlainText
                            color: screen.shades.text
                            text: screen.viewModel.guestAddress
                        }
                    }
                }
            }

            // Another machine's store.
            AppCard {
                objectName: "joinCard"
                visible: screen.viewModel.available
                Layout.fillWidth: true
                padding: 20

                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 12

                    Label {
                        text: screen.viewModel.joined ? "Working on another machine's store" : "Join another machine's store"
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                        color: screen.shades.text
                    }
                    Label {
                        visible: screen.viewModel.joined
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        color: screen.shades.text
                        text: "This program uses the store served at " + screen.viewModel.joinedTo
                              + ". It keeps working from its own copy while that machine cannot be reached."
                    }
                    AppTextField {
                        id: codeField
                        objectName: "joinCodeField"
                        visible: !screen.viewModel.joined
                        Layout.fillWidth: true
                        label: "Pairing code"
                        hint: "192.168.1.20:53117/K7QW-M3XD-PLAC-Z2TH-V8EN-4RTY"
                    }
                    Label {
                        objectName: "joinText"
                        visible: screen.viewModel.joinText.length > 0
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        color: screen.shades.text
                        text: screen.viewModel.joinText
                    }
                    RowLayout {
                        spacing: 12
                        Button {
                            objectName: "joinButton"
                            visible: !screen.viewModel.joined
                            highlighted: true
                            Material.accent: AppColors.primary
                            enabled: screen.viewModel.canChange && !screen.viewModel.joining && codeField.text.length > 0
                            text: screen.viewModel.joining ? "Joining…" : "Join"
                            onClicked: screen.viewModel.join(codeField.text)
                        }
                        Button {
                            objectName: "leaveButton"
                            visible: screen.viewModel.joined
                            enabled: screen.viewModel.canChange
                            text: "Leave"
                            onClicked: screen.viewModel.leave()
                        }
                    }
                }
            }
        }
    }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
    }
}
