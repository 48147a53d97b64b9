import QtQuick

// Pressing here lets the window manager move the floating window.
MouseArea {
    property QtObject floating: null
    property string help

    cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
    Accessible.role: Accessible.Grip
    Accessible.name: help
    onPressed: if (floating) floating.startUserMove()
}
