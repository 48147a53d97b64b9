import QtQuick
import Corvane.Ui

// The attachments section: the files attached to the note.
// Stand-in with the note screen's contract until the section is built.
Item {
    id: placeholder
    objectName: "NoteAttachmentsTab"

    property var note: null
    property var home: null
    property var player: null
    property var detail: null
    property var tools: null

    implicitHeight: 160

    Symbol {
        anchors.centerIn: parent
        name: "paperclip"
        size: Theme.title
        color: Theme.colors.quaternary
    }
}
