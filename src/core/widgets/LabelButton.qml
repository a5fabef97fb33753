import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A button that shows its text exactly as written: the Material style would print every
// button text in capitals, and the application font cannot undo that.
Button {
    font.capitalization: Font.MixedCase
}
