import QtQuick
import Corvane.Tasks

// The "tasks" route of the main window: the tasks screen over the root's
// home model; a task's source note opens through the root.
Item {
    id: route
    objectName: "tasksRoute"

    property var root: null

    TasksScreenModel {
        id: screenModel
        home: route.root ? route.root.home : null
        onOpenNoteRequested: note => route.root.open(note)
    }
    TasksScreen {
        anchors.fill: parent
        model: screenModel
    }
}
