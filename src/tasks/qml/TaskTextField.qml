import QtQuick
import QtQuick.Controls
import Corvane.Ui

// A rounded-border text field in the theme's colours.
TextField {
    id: field

    font.pixelSize: Theme.body
    color: Theme.colors.primary
    placeholderTextColor: Theme.colors.tertiary
    selectionColor: Theme.colors.accentAt(0.35)
    selectedTextColor: Theme.colors.primary
    selectByMouse: true
    leftPadding: 8
    rightPadding: 8
    topPadding: 6
    bottomPadding: 6
    background: Rectangle {
        radius: 6
        color: Theme.colors.inkAt(0.04)
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.colors.accentAt(0.6) : Theme.colors.separator
    }
}
