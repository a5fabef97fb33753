pragma Singleton
import QtQuick

// The family and text scale of the user's theme settings, which the root application sets, and
// the text styles with a fixed typeface. Every text size is written as scaled(size), so a
// change of the scale reaches every page at once. `button` is the style of the sign-in and
// password-reset buttons: Inter, 14, semi-bold, line height 1.2.
QtObject {
    property real scale: 1.0
    property string family: "Inter"
    readonly property font button: Qt.font({ family: "Inter", pixelSize: scaled(14), weight: Font.DemiBold })
    readonly property real buttonLineHeight: 1.2
    // Lines that mix Hindi words into English ones ("कुल बाकी (Total Due)"): a family that shapes
    // Devanagari itself and has Latin letters too, so neither script falls back mid-line.
    readonly property string hindiFamily: "Noto Sans Devanagari"

    function scaled(size: real): int {
        return Math.round(size * scale)
    }
}
