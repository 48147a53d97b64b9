import QtQuick
import Corvane.Ui

// The crafts side pane: generating AI crafts from the note.
// Stand-in with the note screen's contract until the section is built.
Item {
    id: placeholder
    objectName: "NoteCraftsInspector"

    property var note: null
    property var home: null
    property var player: null
    property var detail: null
    property var tools: null
    signal craftOpened(var craft)
    signal studyCraftRequested(var craft)
    // The pane's own close button.
    signal closeRequested()

    implicitHeight: 160

    Symbol {
        anchors.centerIn: parent
        name: "wand.and.stars"
        size: Theme.title
        color: Theme.colors.quaternary
    }
}
