import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Services
import Corvane.App
import Corvane.Settings

// The main window's menu bar, with the status-area menu's button where the
// desktop has no status area. The window makes it after its first frame:
// this is where Qt Quick Controls is first needed.
Item {
    id: chrome

    required property AppRootModel root
    required property TrayItem statusMenu
    // The status-area menu's button was clicked.
    signal statusMenuRequested(Item button)
    // One of the bar's menus closed: the window's content takes the keys back.
    signal menuClosed()

    implicitHeight: bar.implicitHeight

    // Note commands act on the open library's window, Help opens links.
    HomeCommands {
        id: commands
        actions: chrome.root.route === ShellAppModel.Home ? chrome.root.homeViewModel : null
    }
    MenuBar {
        id: bar
        width: parent.width
        objectName: "menuBar"
        // The bar and its menus take the app's colours, light or dark, not the desktop's.
        palette.window: Theme.colors.background
        palette.base: Theme.colors.card
        palette.button: Theme.colors.background
        palette.active.windowText: Theme.colors.primary
        palette.active.text: Theme.colors.primary
        palette.active.buttonText: Theme.colors.primary
        palette.inactive.windowText: Theme.colors.primary
        palette.inactive.text: Theme.colors.primary
        palette.inactive.buttonText: Theme.colors.primary
        palette.highlight: Theme.colors.accent
        palette.highlightedText: Theme.colors.onAccent
        palette.light: Theme.colors.inkAt(0.06)
        palette.midlight: Theme.colors.inkAt(0.1)
        palette.mid: Theme.colors.inkAt(0.14)
        palette.dark: Theme.colors.separator
        palette.shadow: Theme.colors.blackAt(0.4)
        palette.disabled.text: Theme.colors.tertiary
        palette.disabled.windowText: Theme.colors.tertiary
        palette.disabled.buttonText: Theme.colors.tertiary
        Menu { // fixed text
            onClosed: chrome.menuClosed()
            objectName: "menuFile"
            title: commands.texts.file
            MenuItem { objectName: "menuNewNote"; text: commands.texts.newNote; enabled: commands.hasActions; onTriggered: commands.newNote() } // fixed text
            Action { // fixed text
                text: commands.texts.importAudio
                enabled: commands.hasActions
                shortcut: "Shift+Ctrl+I"
                onTriggered: commands.importAudio()
            }
        }
        Menu { // fixed text
            onClosed: chrome.menuClosed()
            objectName: "menuEdit"
            title: commands.texts.edit
            MenuItem { objectName: "menuFindNotes"; text: commands.texts.findNotes; enabled: commands.hasActions; onTriggered: commands.findNotes() } // fixed text
        }
        Menu { // fixed text
            onClosed: chrome.menuClosed()
            title: commands.texts.view
            MenuItem { objectName: "menuRefreshNotes"; text: commands.texts.refreshNotes; enabled: commands.hasActions; onTriggered: commands.refreshNotes() } // fixed text
        }
        Menu { // fixed text
            onClosed: chrome.menuClosed()
            title: commands.texts.help
            MenuItem { text: commands.texts.corvaneHelp; onTriggered: commands.openHelp() } // fixed text
            MenuItem { text: commands.texts.visitWebsite; onTriggered: commands.openWebsite() } // fixed text
            MenuSeparator {}
            MenuItem { text: commands.texts.contactSupport; onTriggered: commands.contactSupport() } // fixed text
            MenuItem { text: commands.texts.requestFeature; onTriggered: commands.openCommunity() } // fixed text
            MenuItem { text: commands.texts.joinCommunity; onTriggered: commands.openCommunity() } // fixed text
            MenuSeparator {}
            MenuItem { text: commands.texts.privacy; onTriggered: commands.openPrivacy() } // fixed text
            MenuItem { text: commands.texts.terms; onTriggered: commands.openTerms() } // fixed text
            MenuSeparator {}
            MenuItem { objectName: "menuPhoneApp"; text: commands.texts.phoneApp; enabled: commands.hasActions; onTriggered: commands.phoneApp() } // fixed text
        }
    }

    IconButton {
        id: statusMenuButton
        objectName: "statusMenuButton"
        visible: chrome.statusMenu !== null && chrome.statusMenu.inWindow
        anchors.right: bar.right
        anchors.rightMargin: 8
        anchors.verticalCenter: bar.verticalCenter
        size: 24
        symbol: "waveform"
        // Drawn on the menu bar, in its ink.
        foreground: Theme.colors.primary
        Accessible.name: chrome.statusMenu ? chrome.statusMenu.windowButtonText : ""
        ToolTip.visible: hovered
        ToolTip.text: Accessible.name
        onClicked: chrome.statusMenuRequested(statusMenuButton)
    }
}
