pragma Singleton
import QtQuick
import core.design

// Size presets that follow the device type of a width.
QtObject {
    function sidebarWidth(width) { return ResponsiveHelper.sidebarWidth(width) }
}
