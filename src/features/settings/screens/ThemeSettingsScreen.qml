import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.settings
import l10n

// "/settings/theme": appearance, primary colour, font and size with a live preview. Every
// change shows here and everywhere else at once.
Page {
    id: screen
    objectName: "themeSettingsScreen"

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property ThemeSettingsScreenModel viewModel: ThemeSettingsScreenModel {}
    // The model's size word ("Small", "Compact", "Large") in the language in force.
    readonly property string sizeWord: Localization.l10n["size" + viewModel.sizeWord]
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    background: Rectangle { color: screen.shades.scaffold }

    component Section: ColumnLayout {
        id: section
        property string title
        default property alias content: body.data
        Layout.fillWidth: true
        spacing: 10
        Label { text: section.title; font.pixelSize: AppTypography.scaled(16); font.weight: Font.DemiBold; color: screen.shades.text }
        ColumnLayout { id: body; Layout.fillWidth: true; spacing: 8 }
    }
    component SwitchRow: RowLayout {
        id: row
        property string title
        property string subtitle
        property bool checked
        signal toggled(bool on)
        Layout.fillWidth: true
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            // Filling, so the column may widen and the switch stand at the row's end.
            Label { Layout.fillWidth: true; text: row.title; color: screen.shades.text }
            Label {
                Layout.fillWidth: true
                text: row.subtitle
                color: screen.shades.secondaryText
                font.pixelSize: AppTypography.scaled(12)
            }
        }
        AppSwitch {
            objectName: row.objectName + "Switch"
            checked: row.checked
            Material.accent: AppColors.primary
            onToggled: {
                const wanted = checked
                checked = Qt.binding(() => row.checked)
                row.toggled(wanted)
            }
        }
    }

    header: ToolBar {
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            Label {
                Layout.fillWidth: true
                leftPadding: 16
                text: Localization.l10n.themeSettings
                font.pixelSize: AppTypography.scaled(20)
                font.bold: true
                color: screen.shades.text
            }
            Button {
                objectName: "themeReset"
                text: Localization.l10n.reset
                flat: true
                Material.foreground: AppColors.primary
                onClicked: screen.viewModel.reset()
            }
        }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(parent.width - 32, 720)
            x: 16
            spacing: 24

            Item { Layout.preferredHeight: 0 }

            Section {
                title: Localization.l10n.themeMode
                SwitchRow {
                    objectName: "useSystemTheme"
                    title: Localization.l10n.useSystemTheme
                    subtitle: Localization.l10n.matchDeviceSettings
                    checked: screen.viewModel.useSystemTheme
                    onToggled: on => screen.viewModel.setUseSystemTheme(on)
                }
                SwitchRow {
                    objectName: "darkMode"
                    visible: !screen.viewModel.useSystemTheme
                    title: Localization.l10n.darkMode
                    subtitle: Localization.l10n.enableDarkAppearance
                    checked: screen.viewModel.useDarkMode
                    onToggled: on => screen.viewModel.setDarkMode(on)
                }
            }

            Section {
                title: Localization.l10n.primaryColor
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    Repeater {
                        model: screen.viewModel.swatches
                        delegate: Rectangle {
                            required property string modelData
                            required property int index
                            readonly property bool marked: index === screen.viewModel.markedSwatch
                            objectName: "themeSwatch_" + modelData
                            width: 44
                            height: 44
                            radius: 10
                            color: modelData
                            border.width: marked ? 3 : 0
                            border.color: "white"
                            // The glow of a marked swatch, in its own colour.
                            Rectangle {
                                z: -1
                                visible: parent.marked
                                anchors.centerIn: parent
                                width: parent.width + 10
                                height: parent.height + 10
                                radius: parent.radius + 5
                                color: Qt.rgba(parent.color.r, parent.color.g, parent.color.b, 0.35)
                            }
                            AppIcon { anchors.centerIn: parent; visible: parent.marked; name: "check"; size: 22; color: "white" }
                            TapHandler { onTapped: screen.viewModel.setPrimaryColor(parent.modelData) }
                        }
                    }
                }
            }

            Section {
                title: Localization.l10n.fontFamily
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: screen.viewModel.fontFamilies
                        delegate: AppChip {
                            required property string modelData
                            objectName: "themeFont_" + modelData
                            label: modelData
                            selected: modelData === screen.viewModel.fontFamily
                            onTapped: screen.viewModel.setFontFamily(modelData)
                        }
                    }
                }
            }

            Section {
                title: Localization.l10n.fontSize
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Label { text: "Aa"; font.pixelSize: 12; color: screen.shades.text }
                    Slider {
                        objectName: "fontSizeSlider"
                        Layout.fillWidth: true
                        from: 0.85
                        to: 1.15
                        stepSize: 0.15
                        snapMode: Slider.SnapAlways
                        value: screen.viewModel.sliderValue
                        Material.accent: AppColors.primary
                        ToolTip.visible: pressed
                        ToolTip.text: screen.sizeWord
                        onMoved: screen.viewModel.setFontSizeScale(value)
                    }
                    Label { text: "Aa"; font.pixelSize: 22; color: screen.shades.text }
                }
                Label {
                    objectName: "fontSizeWord"
                    Layout.alignment: Qt.AlignHCenter
                    text: screen.sizeWord
                    color: screen.shades.secondaryText
                }
            }

            Section {
                title: Localization.l10n.preview
                Item {
                    Layout.fillWidth: true
                    implicitHeight: preview.implicitHeight
                    SoftShadow { anchors.fill: preview; preset: AppShadows.medium; radius: 12 }
                    Rectangle {
                        id: preview
                        width: parent.width
                        implicitHeight: previewBody.implicitHeight + 40
                        radius: 12
                        color: screen.shades.card
                        ColumnLayout {
                            id: previewBody
                            x: 20
                            y: 20
                            width: parent.width - 40
                            spacing: 12
                            Label {
                                objectName: "previewHeading"
                                text: Localization.l10n.headingText
                                font.pixelSize: AppTypography.scaled(24)
                                font.weight: Font.DemiBold
                                color: screen.shades.text
                            }
                            Label {
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                text: Localization.l10n.previewBodyText
                                color: screen.shades.text
                            }
                            RowLayout {
                                spacing: 12
                                Button { text: Localization.l10n.primary; highlighted: true; Material.accent: AppColors.primary }
                                AppOutlinedButton { objectName: "previewSecondary"; text: Localization.l10n.secondary }
                            }
                        }
                    }
                }
            }

            Item { Layout.preferredHeight: 16 }
        }
    }
}
