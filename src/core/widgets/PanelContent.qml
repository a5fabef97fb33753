import QtQuick

// Puts a page inside the desktop shell's panel. `headerShown` tells the page that the shell's
// header already names it, so its own bar drops the title; width-based layout inside the page
// measures this panel, not the window.
Item {
    id: panel

    property bool headerShown: false
    readonly property real mediaWidth: width

}
