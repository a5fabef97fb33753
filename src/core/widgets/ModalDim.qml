import QtQuick

// The shade behind a modal popup. Material's own is light grey in the dark theme, which washes
// out a dark dialog; here the dark theme gets a dark shade.
Rectangle {
    property bool dark: false
    color: dark ? "#B3020617" : "#99303030"
}
