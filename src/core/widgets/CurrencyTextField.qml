import QtQuick
import core.widgets

// An amount in rupees: one line, digits with at most two decimals, no sign.
AppTextField {
    hint: "0"
    prefixText: "₹ "
    maximumLines: 1
    inputMethodHints: Qt.ImhFormattedNumbersOnly
    inputFilter: (text) => CurrencyInput.filter(text)
}
