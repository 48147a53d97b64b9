import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.MainWindow

// One starred note as a tile: kind symbol, title, date and duration. A click
// anywhere on it opens the note, a right click (or Shift+F10) its actions
// menu; hovering outlines it in the accent.
AbstractButton {
    id: card

    required property var note
    required property string title
    required property string symbol
    required property string meta
    // The root and the note for the note's actions menu.
    property RootViewModel root: null
    signal open(var note)

    implicitHeight: body.implicitHeight + 28
    Accessible.name: title
    Accessible.onPressAction: if (card.enabled) card.clicked()
    onClicked: card.open(card.note)
    LinkPointer {}
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: card.root !== null && card.note !== null
        onTapped: (eventPoint) => noteMenu.openAt(card, eventPoint.position.x, eventPoint.position.y)
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier) && card.root && card.note) {
            noteMenu.openAt(card, 24, card.height / 2)
            event.accepted = true
        }
    }
    NoteMenu {
        id: noteMenu
        objectName: "starredNoteMenu"
        root: card.root
        note: card.note
    }

    background: HomeCard {
        Rectangle {
            objectName: "hoverOutline"
            anchors.fill: parent
            visible: card.hovered
            radius: 14
            color: "transparent"
            border.width: 1
            border.color: Theme.colors.accentAt(0.28)
        }
    }
    contentItem: Item {
        ColumnLayout {
            id: body
            anchors.fill: parent
            anchors.margins: 0
            spacing: 8
            Symbol {
                Layout.alignment: Qt.AlignLeft
                name: card.symbol
                size: 14
                font.weight: Font.Medium
                color: Theme.colors.accent
            }
            PlainText {
                Layout.fillWidth: true
                text: card.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            PlainText {
                Layout.fillWidth: true
                text: card.meta
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
            }
        }
    }
    padding: 14
}
