import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Tasks

// One task of the list: completion button, title and meta line, reminder
// text; a click opens its detail panel, a right click its context menu.
Item {
    id: row

    required property TasksScreenModel model
    // The row's data from TaskRowsModel (roles by name).
    required property var task
    readonly property var t: model.texts

    implicitHeight: content.implicitHeight + 32
    Accessible.role: Accessible.ListItem
    Accessible.name: task.title

    TaskCard {
        anchors.fill: parent
        cornerRadius: 10
        selected: row.task.selected
        hovering: hover.hovered
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler {
        onTapped: row.model.select(row.task.taskID)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: contextMenu.popup()
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        IconButton {
            objectName: "completionButton"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: -4
            Layout.leftMargin: -6
            Layout.rightMargin: -6
            Layout.bottomMargin: -6
            size: 32
            symbol: row.task.checkboxSymbol
            textSize: Theme.title3
            foreground: row.task.completed ? Theme.colors.accent : Theme.colors.secondary
            enabled: !row.model.busy
            Accessible.name: row.task.checkboxName
            onClicked: row.model.toggleCompletion(row.task.taskID)
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 6
            PlainText {
                objectName: "taskTitle"
                Layout.fillWidth: true
                text: row.task.title
                wrapMode: Text.Wrap
                font.pixelSize: Theme.body
                font.weight: Font.Medium
                font.strikeout: row.task.completed
                color: row.task.completed ? Theme.colors.secondary : Theme.colors.primary
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Symbol { name: "doc.text"; size: Theme.caption; color: Theme.colors.secondary }
                PlainText {
                    objectName: "taskNoteTitle"
                    // Its own width, elided only when the row is too narrow.
                    Layout.maximumWidth: Math.max(0, row.width - 140)
                    text: row.task.noteTitle
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Theme.caption
                    color: Theme.colors.secondary
                }
                Symbol {
                    objectName: "repeatSymbol"
                    visible: row.task.showsRepeat
                    name: "repeat"
                    size: Theme.caption
                    color: Theme.colors.secondary
                    HoverHandler { id: repeatHover }
                    ToolTip.visible: repeatHover.hovered
                    ToolTip.text: row.task.repeatTooltip
                }
                Item { Layout.fillWidth: true }
            }
        }
        PlainText {
            objectName: "reminderText"
            Layout.alignment: Qt.AlignTop
            visible: row.task.hasReminder
            text: row.task.reminderText
            font.pixelSize: Theme.caption
            color: row.task.reminderOverdue ? Theme.colors.destructive : Theme.colors.secondary
            HoverHandler { id: reminderHover }
            ToolTip.visible: reminderHover.hovered
            ToolTip.text: row.task.reminderTooltip
        }
    }

    TaskDetailPanel {
        id: detail
        model: row.model
        row: row.task
        x: Math.max(0, row.width - width - 12)
        visible: row.task.selected
        onClosed: row.model.panelClosed(row.task.taskID)
    }

    PopupMenu {
        id: contextMenu
        objectName: "taskContextMenu"
        PopupMenuItem {
            objectName: "menuEdit"
            text: row.t.edit
            onTriggered: row.model.edit(row.task.taskID)
        }
        PopupMenuItem {
            objectName: "menuOpenSourceNote"
            text: row.t.openSourceNote
            visible: row.task.hasNote
            height: visible ? implicitHeight : 0
            onTriggered: row.model.openSourceNote(row.task.taskID, false)
        }
        PopupMenuItem {
            objectName: "menuDelete"
            text: row.t.deleteTaskEllipsis
            destructive: true
            onTriggered: row.model.askDelete(row.task.taskID)
        }
    }
}
