import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Tasks

// The detail popover of one task row: title, description, reminder, repeat,
// status, the source note and the Edit and Delete actions. Everything shown
// is read from the row's data each time it changes.
Popover {
    id: panel

    required property TasksScreenModel model
    required property var row
    readonly property var t: model.texts

    objectName: "taskDetailPanel"
    width: 360
    // Kept inside the window: near the bottom edge it moves up over the list.
    margins: 12

    contentItem: ScrollView {
        implicitHeight: Math.min(card.implicitHeight, 520)
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            id: card
            width: parent.width
            spacing: 18

            RowLayout {
                Layout.fillWidth: true
                PlainText {
                    text: panel.t.detailHeader
                    font.pixelSize: Theme.caption
                    font.weight: Font.Medium
                    color: Theme.colors.secondary
                }
                Item { Layout.fillWidth: true }
                IconButton {
                    objectName: "closeDetailsButton"
                    symbol: "xmark"
                    Accessible.name: panel.t.closeDetails
                    ToolTip.visible: hovered
                    ToolTip.text: panel.t.closeDetails
                    onClicked: panel.model.closePanel()
                }
            }
            TextEdit {
                objectName: "detailTitle"
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: panel.row.title
                font.pixelSize: Theme.title3
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            TextEdit {
                objectName: "detailDescription"
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: panel.row.taskDescription
                font.pixelSize: Theme.callout
                color: Theme.colors.secondary
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.colors.separator }

            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 12
                rowSpacing: 8
                PlainText { text: panel.t.reminder; font.pixelSize: Theme.caption; color: Theme.colors.primary }
                PlainText {
                    objectName: "detailReminder"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignRight
                    text: panel.row.reminderLine
                    font.pixelSize: Theme.caption
                    color: Theme.colors.secondary
                }
                PlainText { text: panel.t.repeat; font.pixelSize: Theme.caption; color: Theme.colors.primary }
                PlainText {
                    objectName: "detailRepeat"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignRight
                    text: panel.row.repeatLine
                    font.pixelSize: Theme.caption
                    color: Theme.colors.secondary
                }
                PlainText { text: panel.t.status; font.pixelSize: Theme.caption; color: Theme.colors.primary }
                PlainText {
                    objectName: "detailStatus"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignRight
                    text: panel.row.statusLine
                    font.pixelSize: Theme.caption
                    color: Theme.colors.secondary
                }
            }

            RowButton {
                objectName: "sourceNoteButton"
                visible: panel.row.hasNote
                Layout.fillWidth: true
                Accessible.name: panel.row.noteTitle
                onClicked: panel.model.openSourceNote(panel.row.taskID, true)
                LinkPointer {}
                background: Rectangle { radius: 8; color: Theme.colors.inkAt(0.04) }
                contentItem: ColumnLayout {
                    spacing: 6
                    PlainText {
                        Layout.leftMargin: 12
                        Layout.topMargin: 12
                        text: panel.t.sourceNote
                        font.pixelSize: Theme.caption - 1
                        color: Theme.colors.secondary
                    }
                    RowLayout {
                        Layout.leftMargin: 12
                        Layout.rightMargin: 12
                        Layout.bottomMargin: 12
                        spacing: 6
                        Symbol { name: "doc.text"; size: Theme.callout; color: Theme.colors.accent }
                        PlainText {
                            Layout.fillWidth: true
                            text: panel.row.noteTitle
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            font.pixelSize: Theme.callout
                            color: Theme.colors.primary
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                enabled: !panel.model.busy
                PushButton {
                    objectName: "detailEditButton"
                    prominent: true
                    text: panel.t.edit
                    onClicked: panel.model.edit(panel.row.taskID)
                }
                Item { Layout.fillWidth: true }
                IconButton {
                    objectName: "detailDeleteButton"
                    symbol: "trash"
                    foreground: Theme.colors.destructive
                    Accessible.name: panel.t.deleteTask
                    ToolTip.visible: hovered
                    ToolTip.text: panel.t.deleteTask
                    onClicked: panel.model.askDelete(panel.row.taskID)
                }
            }
            Spinner {
                objectName: "detailProgress"
                visible: panel.model.mutating
                size: 14
            }
        }
    }
}
