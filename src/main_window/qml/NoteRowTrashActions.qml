import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.MainWindow

// A trashed note's card actions: Restore, and the menu with Delete
// Permanently… (shown while the card is highlighted). `row` is the card.
RowLayout {
    id: actions

    property Item row

    objectName: "trashActions"
    spacing: 2
    enabled: row ? row.root.listActionsEnabled : false

    IconButton {
        objectName: "restoreButton"
        size: 28
        symbol: "arrow.uturn.backward"
        text: actions.row ? actions.row.texts.restore : ""
        textSize: Theme.callout
        foreground: Theme.colors.accent
        Accessible.name: text
        onClicked: actions.row.root.restoreNote(actions.row.note)
    }
    Item {
        implicitWidth: 28
        implicitHeight: 28
        MenuButton {
            id: trashMenuButton
            objectName: "trashMenuButton"
            visible: actions.row ? actions.row.highlighted : false
            menu: trashMenu
            Accessible.name: actions.row ? actions.row.texts.moreActions : ""
            ToolTip.visible: hovered
            ToolTip.text: Accessible.name
            contentItem: HoverTarget {
                size: 28
                Symbol { name: "ellipsis"; color: Theme.colors.primary }
            }
        }
        PopupMenu {
            id: trashMenu
            PopupMenuItem {
                objectName: "trashMenu-deletePermanently"
                text: actions.row ? actions.row.texts.deletePermanentlyEllipsis : ""
                symbol: "trash"
                destructive: true
                onTriggered: actions.row.root.askPermanentDelete(actions.row.note)
            }
        }
        Symbol {
            anchors.centerIn: parent
            visible: !trashMenuButton.visible
            name: "ellipsis"
            color: Theme.colors.tertiary
        }
    }
}
