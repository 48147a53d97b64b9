import QtQuick
import Corvane.Ui

// The ring of a control that has the keyboard focus (`shown`: the control's
// `visualFocus`, true when Tab, Shift+Tab or a shortcut moved the focus there
// and false after a click): two pixels of the accent just outside the
// control's shape, or just inside it (`inset`) where the control fills a row
// whose list would cut off anything outside.
Rectangle {
    id: ring

    property bool shown: false
    property real cornerRadius: 6
    property bool inset: false
    property ThemeColors colors: Theme.colors
    readonly property real gap: inset ? 1 : -3

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: gap
    radius: Math.max(0, cornerRadius - gap)
    z: 100
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: colors.accent
}
