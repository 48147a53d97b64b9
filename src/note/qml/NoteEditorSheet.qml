import QtQuick
import Corvane.Ui

// Stand-in with the note screen's contract until the sheet is built: a sheet
// the frame opens and that reports its closing through closed().
MacSheet {
    id: placeholder
    objectName: "NoteEditorSheet"

    property var note: null
    property var home: null
    property var player: null
    property var detail: null
    property var tools: null


    width: 360
    contentItem: Item {
        implicitHeight: 120
    }
}
