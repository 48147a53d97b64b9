pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Tasks
import Corvane.Note

// The tasks section: the note's tasks in the note's order with a checkbox,
// description, reminder and repeat, and a menu to edit or delete; the
// header button adds a task. Changes go through the home model; adding and
// editing use the tasks screen's editor sheet.
Item {
    id: tab
    objectName: "noteTasksTab"

    property var note: null
    property var home: null
    property var player: null
    property var detail: null
    property var tools: null

    readonly property alias tasks: tasksModel
    readonly property var t: tasksModel.texts
    property var editorSheet: null

    NoteTasksModel {
        id: tasksModel
        tools: tab.tools
        home: tab.home
        onEditorChanged: tab.syncEditor()
    }

    function syncEditor() {
        if (tasksModel.editor && !editorSheet) {
            editorSheet = editorComponent.createObject(tab, { model: tasksModel.editor })
            editorSheet.closed.connect(tasksModel.closeEditor)
            editorSheet.open()
        } else if (!tasksModel.editor && editorSheet) {
            editorSheet.destroy()
            editorSheet = null
        }
    }
    Component { id: editorComponent; TaskEditorSheet {} }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16
        RowLayout {
            Layout.fillWidth: true
            PlainText {
                text: tab.t.title
                font.pixelSize: Theme.caption
                font.weight: Font.DemiBold
                font.letterSpacing: 1
                color: Theme.colors.secondary
            }
            Item { Layout.fillWidth: true }
            PushButton {
                objectName: "createNoteTaskButton"
                text: tab.t.create
                Accessible.name: text
                onClicked: tasksModel.add()
            }
        }
        ColumnLayout {
            objectName: "tasksEmptyState"
            visible: tasksModel.isEmpty
            Layout.fillWidth: true
            // A nested layout is only as wide as its widest line: centred in the tab.
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 60
            spacing: 8
            Symbol { Layout.alignment: Qt.AlignHCenter; name: "checkmark.square"; size: 34; color: Theme.colors.tertiary }
            PlainText {
                Layout.alignment: Qt.AlignHCenter
                text: tab.t.emptyTitle
                font.pixelSize: Theme.title3
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            PlainText {
                Layout.alignment: Qt.AlignHCenter
                text: tab.t.emptySubtitle
                font.pixelSize: Theme.body
                color: Theme.colors.secondary
            }
        }
        ListView {
            objectName: "noteTaskList"
            visible: !tasksModel.isEmpty
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 16
            model: tasksModel
            // The current row's unseen highlight would glide after it whenever
            // rows move, drawing a frame at every step.
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: taskRow
                required property int index
                required property string title
                required property string description
                required property bool hasDescription
                required property bool completed
                required property bool hasReminder
                required property string reminderText
                required property bool showsRepeat
                required property string repeatText

                objectName: "noteTaskRow_" + title
                width: ListView.view.width
                implicitHeight: rowContent.implicitHeight + 28
                radius: 10
                color: Theme.colors.inkAt(0.06)

                RowLayout {
                    id: rowContent
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 8
                    IconButton {
                        objectName: "taskCheckbox_" + taskRow.title
                        Layout.alignment: Qt.AlignTop
                        size: 22
                        enabled: tasksModel.canToggle
                        symbol: taskRow.completed ? "checkmark.circle.fill" : "circle"
                        foreground: taskRow.completed ? Theme.colors.accent : Theme.colors.secondary
                        Accessible.name: taskRow.title
                        Accessible.role: Accessible.CheckBox
                        Accessible.checked: taskRow.completed
                        onClicked: tasksModel.toggle(taskRow.index)
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        opacity: tasksModel.canToggle ? 1 : 0.6
                        PlainText {
                            Layout.fillWidth: true
                            text: taskRow.title
                            font.pixelSize: Theme.body
                            font.strikeout: taskRow.completed
                            color: Theme.colors.primary
                            wrapMode: Text.Wrap
                        }
                        PlainText {
                            Layout.fillWidth: true
                            visible: taskRow.hasDescription
                            text: taskRow.description
                            font.pixelSize: Theme.callout
                            color: Theme.colors.secondary
                            wrapMode: Text.Wrap
                        }
                        RowLayout {
                            spacing: 10
                            visible: taskRow.hasReminder || taskRow.showsRepeat
                            RowLayout {
                                visible: taskRow.hasReminder
                                spacing: 3
                                Symbol { name: "bell"; size: Theme.caption; color: Theme.colors.tertiary }
                                PlainText { text: taskRow.reminderText; font.pixelSize: Theme.caption; color: Theme.colors.tertiary }
                            }
                            RowLayout {
                                visible: taskRow.showsRepeat
                                spacing: 3
                                Symbol { name: "repeat"; size: Theme.caption; color: Theme.colors.tertiary }
                                PlainText { text: taskRow.repeatText; font.pixelSize: Theme.caption; color: Theme.colors.tertiary }
                            }
                        }
                    }
                    MenuButton {
                        objectName: "taskMenuButton_" + taskRow.title
                        Layout.alignment: Qt.AlignTop
                        menu: rowMenu
                        Accessible.name: tab.t.edit
                        contentItem: HoverTarget {
                            size: 28
                            Symbol { name: "ellipsis"; size: Theme.body; color: Theme.colors.secondary }
                        }
                        PopupMenu {
                            id: rowMenu
                            PopupMenuItem {
                                objectName: "editTaskItem"
                                text: tab.t.edit
                                symbol: "pencil"
                                onTriggered: tasksModel.edit(taskRow.index)
                            }
                            PopupMenuItem {
                                objectName: "deleteTaskItem"
                                text: tab.t.delete
                                symbol: "trash"
                                destructive: true
                                onTriggered: tasksModel.remove(taskRow.index)
                            }
                        }
                    }
                }
            }
        }
    }
}
