pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui
import Corvane.MainWindow

// The actions of one note (its context menu and the card's More actions
// menu). The entries come from the root model each time the menu opens; a
// click runs the entry's action there.
PopupMenu {
    id: menu

    property RootViewModel root
    property QtObject note

    // Kept inside the window, also for a row at its bottom edge.
    margins: 8

    // The entries made for the last opening, destroyed at the next.
    property var made: []

    // Fills the menu from the note's current state, then opens it at (x, y) of `item`.
    function openAt(item, x, y) {
        while (count > 0)
            takeItem(0)
        for (const old of made)
            old.destroy()
        made = []
        rebuild(menu, root.noteMenu(note))
        popup(item, x, y)
    }

    function rebuild(target, entries) {
        for (const entry of entries) {
            if (entry.kind === "separator") {
                const line = separator.createObject(target.contentItem)
                made.push(line)
                target.addItem(line)
            } else if (entry.kind === "submenu") {
                const sub = submenu.createObject(target, { title: entry.text, enabled: entry.enabled })
                made.push(sub)
                rebuild(sub, entry.items)
                target.addMenu(sub)
            } else {
                const entryItem = action.createObject(target.contentItem, { entry: entry })
                made.push(entryItem)
                target.addItem(entryItem)
            }
        }
    }

    Component {
        id: action
        PopupMenuItem {
            required property var entry
            objectName: entry.action === "tag" ? "menu-tag-" + entry.tagID : "menu-" + entry.action
            text: entry.text
            symbol: entry.symbol
            enabled: entry.enabled
            destructive: entry.destructive
            Accessible.name: entry.text
            onTriggered: menu.root.runNoteAction(menu.note, entry.action, entry.tagID)
        }
    }
    Component {
        id: separator
        PopupMenuSeparator {}
    }
    Component {
        id: submenu
        PopupMenu {
            objectName: "menu-tagMenu"
            margins: 8
        }
    }
}
