import QtQuick
import Corvane.Ui

// The summary section: the note's AI summary.
// Stand-in with the note screen's contract until the section is built.
Item {
    id: placeholder
    objectName: "NoteSummaryTab"

    property var note: null
    property var home: null
    property var player: null
    property var detail: null
    property var tools: null

    implicitHeight: 160

    Symbol {
        anchors.centerIn: parent
        name: "sparkles"
        size: Theme.title
        color: Theme.colors.quaternary
    }
}
