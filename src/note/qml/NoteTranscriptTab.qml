import QtQuick
import Corvane.Ui

// The transcript section: its passages in step with the recording.
// Stand-in with the note screen's contract until the section is built.
Item {
    id: placeholder
    objectName: "NoteTranscriptTab"

    property var note: null
    property var home: null
    property var player: null
    property var detail: null
    property var tools: null

    implicitHeight: 160

    Symbol {
        anchors.centerIn: parent
        name: "quote.bubble"
        size: Theme.title
        color: Theme.colors.quaternary
    }
}
