import QtQuick
import Corvane.Note

// The "note" route of the main window: one page per note. Another note (a
// new id) gets a fresh page with fresh models; the same note keeps its page.
Item {
    id: route
    objectName: "noteRoute"

    property var root: null
    readonly property string noteKey: root ? root.currentNoteID : ""

    Repeater {
        model: route.noteKey !== "" ? [route.noteKey] : []
        delegate: NoteScreen {
            width: route.width
            height: route.height
            root: route.root
        }
    }
}
