import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui

// One task due soon: the completion circle (off while the library is busy),
// and the title with its due label, which leads to the task list.
Item {
    id: dueRow

    required property int index
    required property var task
    required property string title
    required property string dueText
    required property bool overdue
    required property string completeName
    property bool busy: false
    signal toggle(var task)
    signal open()

    implicitHeight: Math.max(32, line.implicitHeight)

    Rectangle {
        visible: dueRow.index > 0
        x: 44
        width: parent.width - 44 - 14
        height: 1
        color: Theme.colors.separator
    }
    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 14
        spacing: 8
        IconButton {
            objectName: "completeButton-" + dueRow.index
            size: 32
            symbol: "circle"
            textSize: Theme.title3
            foreground: Theme.colors.secondary
            enabled: !dueRow.busy
            Accessible.name: dueRow.completeName
            onClicked: dueRow.toggle(dueRow.task)
        }
        AbstractButton {
            id: openButton
            objectName: "openTask-" + dueRow.index
            Layout.fillWidth: true
            Layout.minimumHeight: 32
            Accessible.name: dueRow.title
            Accessible.onPressAction: if (openButton.enabled) openButton.clicked()
            onClicked: dueRow.open()
            LinkPointer {}
            background: Item {}
            contentItem: RowLayout {
                spacing: 8
                PlainText {
                    objectName: "taskTitle"
                    Layout.fillWidth: true
                    text: dueRow.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Theme.callout
                    color: Theme.colors.primary
                }
                PlainText {
                    objectName: "dueLabel"
                    visible: dueRow.dueText !== ""
                    text: dueRow.dueText
                    font.pixelSize: Theme.caption
                    font.weight: dueRow.overdue ? Font.DemiBold : Font.Normal
                    color: dueRow.overdue ? Theme.colors.warning : Theme.colors.secondary
                }
            }
        }
    }
}
