pragma Singleton
import QtQuick

// Text styles with a fixed typeface. `button` is the style of the sign-in and password-reset
// buttons: Inter, 14, semi-bold, line height 1.2.
QtObject {
    readonly property string family: "Inter"
    readonly property font button: Qt.font({ family: "Inter", pixelSize: 14, weight: Font.DemiBold })
    readonly property real buttonLineHeight: 1.2
}
