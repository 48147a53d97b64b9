import QtQuick
import Corvane.Ui

// The tasks section: the note's tasks.
// Stand-in with the note screen's contract until the section is built.
Item {
    id: placeholder
    objectName: "NoteTasksTab"

    property var note: null
    property var home: null
    property var player: null
    property var detail: null
    property var tools: null

    implicitHeight: 160

    Symbol {
        anchors.centerIn: parent
        name: "checkmark.square"
        size: Theme.title
        color: Theme.colors.quaternary
    }
}
