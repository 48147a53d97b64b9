import QtQuick
import Corvane.Ui

// The crafts section: the note's AI crafts.
// Stand-in with the note screen's contract until the section is built.
Item {
    id: placeholder
    objectName: "NoteCraftsTab"

    property var note: null
    property var home: null
    property var player: null
    property var detail: null
    property var tools: null
    // A craft was chosen: its detail sheet opens.
    signal craftOpened(var craft)
    // A quiz or flashcard craft was chosen for studying.
    signal studyCraftRequested(var craft)

    implicitHeight: 160

    Symbol {
        anchors.centerIn: parent
        name: "wand.and.stars"
        size: Theme.title
        color: Theme.colors.quaternary
    }
}
