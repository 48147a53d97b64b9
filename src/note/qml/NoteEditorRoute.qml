import QtQuick
import Corvane.Note

// The "noteEditor" route of the main window: the note editor sheet for a new
// note over the root's home model; the sheet closing ends the route.
Item {
    id: route
    objectName: "noteEditorRoute"

    property var root: null
    property QtObject sheet: null

    onRootChanged: {
        if (!root || sheet) {
            return
        }
        sheet = sheetComponent.createObject(route, { home: root.home })
        // The root outlives this route, which a closing sheet may outlast.
        const window = root
        sheet.closed.connect(() => window.endSheet("noteEditor"))
        sheet.open()
    }

    Component { id: sheetComponent; NoteEditorSheet {} }
}
