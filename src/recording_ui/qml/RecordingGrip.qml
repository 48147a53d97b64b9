import QtQuick

// Pressing here lets the window manager move the floating recorder; the rest
// of the window does not move it.
MouseArea {
    property QtObject floating: null
    property string help

    cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
    Accessible.role: Accessible.Grip
    Accessible.name: help
    onPressed: if (floating) floating.startUserMove()
}
