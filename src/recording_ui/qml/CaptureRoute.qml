import QtQuick
import Corvane.RecordingUi

// The "capture" route of the main window: the capture sheet over the root's
// sheet model; the sheet closing ends the route.
Item {
    id: route
    objectName: "captureRoute"

    property var root: null
    property QtObject sheet: null

    onRootChanged: {
        if (!root || sheet) {
            return
        }
        if (!root.sheetModel) {
            root.closeSheet()
            return
        }
        sheet = sheetComponent.createObject(route, { model: root.sheetModel })
        // The root outlives this route, which a closing sheet may outlast.
        const window = root
        sheet.closed.connect(() => window.endSheet("capture"))
        sheet.open()
    }

    Component { id: sheetComponent; CaptureSheet {} }
}
