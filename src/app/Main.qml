import QtQuick
import QtQuick.Controls

// The root page until the start-up sequence takes over.
Rectangle {
    color: "#FFF8F2"

    Label {
        anchors.centerIn: parent
        text: "Quelmo Direvoridav"
        font.pixelSize: 32
        color: "#3D2A1E"
    }
}
