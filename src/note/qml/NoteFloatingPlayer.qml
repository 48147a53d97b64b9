import QtQuick
import Corvane.Ui

// The floating audio player over the bottom of the sections.
// Stand-in with the note screen's contract until the section is built.
Item {
    id: placeholder
    objectName: "NoteFloatingPlayer"

    property var note: null
    property var home: null
    property var player: null
    property var detail: null
    property var tools: null

    implicitHeight: 160

    Symbol {
        anchors.centerIn: parent
        name: "waveform"
        size: Theme.title
        color: Theme.colors.quaternary
    }
}
