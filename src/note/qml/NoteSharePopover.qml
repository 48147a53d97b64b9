import QtQuick
import Corvane.Ui

// Stand-in with the note screen's contract until the share popover is built:
// a popover the frame opens under the header's share button and that reports
// its closing through closed().
MacPopover {
    id: placeholder
    objectName: "NoteSharePopover"

    property var note: null
    property var home: null
    property var player: null
    property var detail: null
    property var tools: null

    contentItem: Item {
        implicitWidth: 280
        implicitHeight: 120
    }
}
