import QtQuick
import Corvane.Ui

// The tag menu at the end of the title's metadata line.
// Stand-in with the note screen's contract until the section is built.
Item {
    id: placeholder
    objectName: "NoteTagsRow"

    property var note: null
    property var home: null
    property var player: null
    property var detail: null
    property var tools: null

    implicitWidth: 0
    implicitHeight: 0
}
