import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// The capsule shown after a note moved to the trash: "Moved to Trash" and
// Undo. Its timer lives in the root model; the view reports the pointer.
Item {
    id: toast

    property bool shown: false
    property string text
    property string undoText
    signal undo()
    signal hoveringChanged(bool hovering)

    implicitWidth: glass.implicitWidth
    implicitHeight: 44
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.OutQuad } }

    HoverHandler {
        onHoveredChanged: toast.hoveringChanged(hovered)
    }

    FloatingGlass {
        id: glass
        objectName: "undoToastGlass"
        y: toast.shown ? 0 : 24
        Behavior on y { NumberAnimation { duration: 220; easing.type: Easing.OutBack } }
        width: parent.width
        height: parent.height
        implicitWidth: row.implicitWidth + 16 + 6
        radius: height / 2

        RowLayout {
            id: row
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Symbol {
                name: "trash"
                size: Theme.callout
                color: Theme.colors.secondary
            }
            PlainText {
                objectName: "undoToastText"
                text: toast.text
                font.pixelSize: Theme.callout
                color: Theme.colors.primary
            }
            IconButton {
                objectName: "undoButton"
                text: toast.undoText
                size: 28
                textSize: Theme.callout
                foreground: Theme.colors.accent
                Accessible.name: toast.undoText
                onClicked: toast.undo()
            }
        }
    }
}
