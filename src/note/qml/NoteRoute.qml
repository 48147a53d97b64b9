import QtQuick

// The "note" route of the main window: the open note's screen.
Item {
    id: route
    objectName: "noteRoute"

    property var root: null
}
