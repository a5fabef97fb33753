import QtQuick
import QtQuick.Controls
import core.widgets
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import core.design

// The frame of the sign-in pages: brand pane beside the form on wide windows, a short brand
// header above it on narrow ones. The page's content is always drawn light, also in dark mode.
Control {
    id: frame

    property string title: ""
    property string subtitle: ""
    property bool showBrandLogo: false
    // A function, or null for no back control.
    property var backAction: null
    default property alias content: contentHolder.data

    readonly property color primary: AppColors.primary
    readonly property color primaryDark: AppColors.primaryDark
    readonly property bool isMobile: width < 600
    readonly property bool isTablet: width >= 600 && width < 1024
    readonly property string layoutName: isMobile ? "narrow" : isTablet ? "tablet" : "wide"
    readonly property real brandShare: isTablet ? 0.40 : 0.45
    readonly property string productName: "Quelmo Direvoridav"
    readonly property url logoSource: "qrc:/qt/qml/core/widgets/assets/images/splash_logo.png"

    // Where the content goes: the slot of the layout that is showing.
    property Item contentSlot: null

    // The content, in the fixed light theme; placed into whichever layout is showing.
    Item {
        id: contentHolder
        objectName: "authContent"
        parent: frame.contentSlot
        width: parent ? parent.width : 0
        height: childrenRect.height
        Material.theme: Material.Light
        Material.primary: frame.primary
        Material.accent: frame.primary
        Material.foreground: "#1E293B"
        Material.background: "#FFFFFF"
    }

    component BrandLogo: Item {
        property bool onDarkBackground: false
        implicitWidth: 120
        implicitHeight: 120
        Image {
            visible: parent.onDarkBackground
            anchors.centerIn: parent
            anchors.verticalCenterOffset: 4
            width: 112; height: 112
            source: frame.logoSource
            fillMode: Image.PreserveAspectFit
            opacity: 0.25
            Accessible.ignored: true
        }
        Image {
            anchors.fill: parent
            source: frame.logoSource
            fillMode: Image.PreserveAspectFit
            Accessible.name: frame.productName + " logo"
        }
    }

    // The slot the content is placed in, in either layout.
    component ContentSlot: Item {
        height: contentHolder.height
        Component.onCompleted: frame.contentSlot = this
        Component.onDestruction: if (frame.contentSlot === this) frame.contentSlot = null
    }

    component FeatureItem: RowLayout {
        id: feature
        property string icon: ""
        property string text: ""
        spacing: 12
        Rectangle {
            width: 36; height: 36; radius: 8
            color: Qt.rgba(1, 1, 1, 0.15)
            Label { anchors.centerIn: parent; text: feature.icon; color: "white"; font.pixelSize: AppTypography.scaled(18) }
        }
        Label {
            text: parent.text
            color: "white"
            font.pixelSize: AppTypography.scaled(15)
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
        }
    }

    // Only the layout that shows is built.
    Loader {
        anchors.fill: parent
        sourceComponent: frame.isMobile ? narrowLayout : wideLayout
    }

    // ---- wide layout ----
    Component {
        id: wideLayout
        Row {
            objectName: "wideLayout"

            Item {
                id: brandPane
                objectName: "brandPane"
                width: Math.round(frame.width * frame.brandShare)
                height: parent.height

                Shape {
                    anchors.fill: parent
                    ShapePath {
                        strokeWidth: -1
                        fillGradient: LinearGradient {
                            x1: 0; y1: 0; x2: brandPane.width; y2: brandPane.height
                            GradientStop { position: 0.0; color: frame.primaryDark }
                            GradientStop { position: 0.5; color: "#047857" }
                            GradientStop { position: 1.0; color: "#065F46" }
                        }
                        PathLine { x: brandPane.width; y: 0 }
                        PathLine { x: brandPane.width; y: brandPane.height }
                        PathLine { x: 0; y: brandPane.height }
                        PathLine { x: 0; y: 0 }
                    }
                }

                Flickable {
                    anchors.fill: parent
                    contentHeight: Math.max(height, brandColumn.implicitHeight + 96)
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true

                    ColumnLayout {
                        id: brandColumn
                        x: 48; y: 48
                        width: brandPane.width - 96
                        height: Math.max(implicitHeight, brandPane.height - 96)
                        spacing: 16

                        Label {
                            text: frame.productName
                            color: "white"
                            font.pixelSize: AppTypography.scaled(26)
                            font.bold: true
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        BrandLogo {
                            objectName: "brandLogo"
                            visible: frame.showBrandLogo
                            onDarkBackground: true
                        }
                        Item { Layout.fillHeight: true; Layout.minimumHeight: 24 }
                        Loader {
                            active: !frame.showBrandLogo
                            visible: active
                            Layout.fillWidth: true
                            sourceComponent: Label {
                                objectName: "welcomeBack"
                                text: "Welcome Back!"
                                color: "white"
                                font.pixelSize: AppTypography.scaled(34)
                                font.bold: true
                                wrapMode: Text.WordWrap
                            }
                        }
                        Label {
                            objectName: "tagline"
                            text: "भारत का सबसे स्मार्ट रेस्तरां मैनेजमेंट ऐप\nSmartest restaurant management for Indian businesses"
                            color: Qt.rgba(1, 1, 1, 0.9)
                            font.family: AppTypography.hindiFamily
                            font.pixelSize: AppTypography.scaled(16)
                            lineHeight: 1.3
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                        }
                        Item { height: 8 }
                        FeatureItem { icon: "⚡"; text: "Lightning Fast Billing"; Layout.fillWidth: true }
                        FeatureItem { icon: "☁"; text: "Cloud Sync & Backup"; Layout.fillWidth: true }
                        FeatureItem { icon: "🍽"; text: "Table & Order Management"; Layout.fillWidth: true }
                    }
                }
            }

            Rectangle {
                id: formPane
                objectName: "formPane"
                width: frame.width - brandPane.width
                height: parent.height
                color: "#F8FAFC"

                Flickable {
                    anchors.fill: parent
                    contentHeight: Math.max(height, formColumn.implicitHeight + 64)
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true

                    Column {
                        id: formColumn
                        width: Math.min(420, formPane.width - 48)
                        x: (formPane.width - width) / 2
                        y: Math.max(32, (formPane.height - implicitHeight) / 2)
                        spacing: 8

                        Loader {
                            active: !!frame.backAction
                            visible: active
                            sourceComponent: LabelButton {
                                objectName: "backButton"
                                flat: true
                                text: "← Back"
                                Material.foreground: frame.primary
                                onClicked: frame.backAction()
                            }
                        }
                        Label {
                            objectName: "formTitle"
                            width: parent.width
                            text: frame.title
                            color: frame.primary
                            font.pixelSize: AppTypography.scaled(30)
                            font.bold: true
                            horizontalAlignment: frame.showBrandLogo ? Text.AlignHCenter : Text.AlignLeft
                            wrapMode: Text.WordWrap
                        }
                        Label {
                            width: parent.width
                            text: frame.subtitle
                            color: "#64748B"
                            font.pixelSize: AppTypography.scaled(15)
                            horizontalAlignment: frame.showBrandLogo ? Text.AlignHCenter : Text.AlignLeft
                            wrapMode: Text.WordWrap
                        }
                        Item { width: 1; height: 16 }
                        ContentSlot { width: parent.width }
                    }
                }
            }
        }
    }

    // ---- narrow layout ----
    Component {
        id: narrowLayout
        Rectangle {
            objectName: "narrowLayout"
            color: "white"

            Loader {
                active: !!frame.backAction
                sourceComponent: ToolButton {
                    objectName: "backIconButton"
                    text: "←"
                    font.pixelSize: AppTypography.scaled(20)
                    Material.foreground: "#1E293B"
                    onClicked: frame.backAction()
                }
            }

            Flickable {
                anchors.fill: parent
                anchors.topMargin: frame.backAction ? 48 : 0
                contentHeight: narrowColumn.implicitHeight + 48
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Column {
                    id: narrowColumn
                    width: parent.width - 48
                    x: 24; y: 24
                    spacing: 8

                    Label {
                        objectName: "narrowProductName"
                        width: parent.width
                        text: frame.productName
                        color: frame.primary
                        font.pixelSize: AppTypography.scaled(24)
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                    }
                    BrandLogo {
                        visible: frame.showBrandLogo
                        anchors.horizontalCenter: parent.horizontalCenter
                    }
                    Label {
                        width: parent.width
                        text: frame.title
                        color: "#475569"
                        font.pixelSize: AppTypography.scaled(22)
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                    }
                    Label {
                        width: parent.width
                        text: frame.subtitle
                        color: "#94A3B8"
                        font.pixelSize: AppTypography.scaled(14)
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                    }
                    Item { width: 1; height: 16 }
                    ContentSlot { width: parent.width }
                }
            }
        }
    }
}
