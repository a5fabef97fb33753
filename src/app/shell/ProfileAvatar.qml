import QtQuick
import core.design
import core.widgets

// The signed-in user's round avatar: the profile image when it is a web address, else a
// person glyph, on a tinted circle.
Rectangle {
    id: root

    property string imageUrl: ""
    property real avatarRadius: 16
    property color tint: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.10)
    property color glyphColor: AppColors.primary

    width: avatarRadius * 2
    height: width
    radius: avatarRadius
    color: tint
    clip: true

    Image {
        id: picture
        anchors.fill: parent
        source: root.imageUrl
        visible: status === Image.Ready
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        onStatusChanged: if (status === Image.Error) console.warn("⚠️ Shell avatar image error: " + root.imageUrl)
    }
    AppIcon {
        anchors.centerIn: parent
        visible: root.imageUrl.length === 0
        name: "person"
        size: root.avatarRadius
        color: root.glyphColor
    }
}
