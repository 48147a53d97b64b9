import QtQuick
import Corvane.DictationUi

// The "dictations" route of the main window: the history page over the app's
// dictation session.
Item {
    id: route
    objectName: "dictationsRoute"

    property var root: null

    DictationHistoryViewModel { id: historyModel }
    DictationHistoryPage {
        anchors.fill: parent
        model: historyModel
    }
}
