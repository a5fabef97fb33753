import QtQuick
import core.widgets

// A ten-digit Indian mobile number: digits only, shown after "+91 ".
AppTextField {
    label: "Mobile Number"
    hint: "Enter 10 digit number"
    prefixIcon: "phone"
    prefixText: "+91 "
    inputMethodHints: Qt.ImhDialableCharactersOnly
    maximumLines: 1
    maximumLength: 10
    inputFilter: (text) => text.replace(/[^0-9]/g, "")
}
