import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Note

// The header row of the note screen: back, breadcrumb and title, the lock
// and progress marks, star, the two pane buttons, share and the actions menu.
Rectangle {
    id: header

    required property NoteScreenModel screen
    readonly property var texts: screen.texts
    // The share button, for the share popover to hang from.
    readonly property Item shareAnchor: shareButton
    // What each item of the row needs, by name, for the screen to decide
    // what gives way (the pane buttons with their symbols alone, and their titles).
    readonly property var widths: ({
        back: backButton.implicitWidth,
        breadcrumb: breadcrumb.implicitWidth,
        chevron: chevron.implicitWidth,
        lock: lockMark.implicitWidth,
        details: detailsSpinner.implicitWidth,
        star: starButton.implicitWidth,
        crafts: craftsButton.symbolWidth,
        craftsTitle: craftsButton.titleWidth,
        askAI: askAIButton.symbolWidth,
        askAITitle: askAIButton.titleWidth,
        share: shareButton.implicitWidth,
        menu: menuButton.implicitWidth,
        regenerating: regeneratingSpinner.implicitWidth
    })

    signal shareToggled()

    implicitHeight: 58
    color: Theme.colors.card

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: header.screen.headerInset
        anchors.rightMargin: header.screen.headerInset
        spacing: header.screen.headerSpacing

        IconButton {
            id: backButton
            objectName: "noteBackButton"
            size: 32
            symbol: "chevron.left"
            Accessible.name: header.texts.back
            ToolTip.visible: hovered
            ToolTip.text: header.texts.back
            onClicked: header.screen.back()
        }
        PlainText {
            id: breadcrumb
            objectName: "noteBreadcrumb"
            // Gives way after the title, once the side pane is at its narrowest.
            Layout.preferredWidth: header.screen.breadcrumbWidth
            elide: Text.ElideRight
            maximumLineCount: 1
            text: header.screen.breadcrumb
            font.pixelSize: Theme.body
            color: Theme.colors.secondary
        }
        Symbol {
            id: chevron
            name: "chevron.right"
            size: Theme.caption
            color: Theme.colors.tertiary
        }
        PlainText {
            objectName: "noteHeaderTitle"
            // Gives way to the buttons when the column narrows.
            Layout.fillWidth: true
            // Whole pixels: a layout that rounds a fractional width down elides a title that fits.
            Layout.preferredWidth: Math.ceil(implicitWidth)
            Layout.maximumWidth: Math.ceil(implicitWidth)
            Layout.minimumWidth: 0
            text: header.screen.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: Theme.body
            font.weight: Font.Medium
            color: Theme.colors.primary
        }
        Symbol {
            id: lockMark
            objectName: "noteLockMark"
            visible: header.screen.showsLockMark
            name: "lock.fill"
            size: Theme.caption
            color: Theme.colors.warning
            Accessible.name: header.texts.locked
            ToolTip.visible: lockHover.hovered
            ToolTip.text: header.texts.locked
            HoverHandler { id: lockHover }
        }
        Item { Layout.fillWidth: true }
        Spinner {
            id: detailsSpinner
            objectName: "noteDetailsSpinner"
            visible: header.screen.isLoadingDetails
            ToolTip.visible: detailsHover.hovered
            ToolTip.text: header.texts.loadingDetails
            HoverHandler { id: detailsHover }
        }
        IconButton {
            id: starButton
            objectName: "noteStarButton"
            size: 32
            symbol: header.screen.isPinned ? "star.fill" : "star"
            foreground: header.screen.isPinned ? Theme.colors.warning : Theme.colors.secondary
            enabled: header.screen.starEnabled
            Accessible.name: header.screen.starHelp
            ToolTip.visible: hovered
            ToolTip.text: header.screen.starHelp
            onClicked: header.screen.togglePinned()
        }
        NoteSidePaneButton {
            id: craftsButton
            objectName: "noteCraftsButton"
            showsTitle: header.screen.sidePaneTitles
            visible: header.screen.showsCraftsButton
            title: header.texts.aiCrafts
            symbol: "wand.and.stars"
            tint: Theme.colors.accent
            active: header.screen.activeInspector === "crafts"
            help: header.texts.craftsHelp
            onClicked: header.screen.toggleCraftsPane()
        }
        NoteSidePaneButton {
            id: askAIButton
            objectName: "noteAskAIButton"
            showsTitle: header.screen.sidePaneTitles
            visible: header.screen.showsAskAIButton
            title: header.texts.askAI
            symbol: "sparkles"
            tint: Theme.colors.accent
            active: header.screen.activeInspector === "askAI"
            help: header.texts.askAIHelp
            onClicked: header.screen.toggleAskAIInspector()
        }
        IconButton {
            id: shareButton
            objectName: "noteShareButton"
            visible: header.screen.showsShareButton
            size: 32
            symbol: "square.and.arrow.up"
            Accessible.name: header.texts.share
            ToolTip.visible: hovered
            ToolTip.text: header.texts.share
            onClicked: header.screen.toggleShare()
        }
        MenuButton {
            id: menuButton
            objectName: "noteMenuButton"
            enabled: header.screen.menuEnabled
            Accessible.name: header.texts.moreActions
            ToolTip.visible: hovered
            ToolTip.text: header.texts.moreActions
            contentItem: HoverTarget {
                size: 32
                pressed: false
                hovered: menuButton.hovered
                enabled: menuButton.enabled
                Symbol {
                    name: "ellipsis"
                    color: Theme.colors.primary
                }
            }
            onClicked: header.openMenu()
        }
        Spinner {
            id: regeneratingSpinner
            objectName: "noteRegeneratingSpinner"
            visible: header.screen.isRegenerating
            ToolTip.visible: regeneratingHover.hovered
            ToolTip.text: header.texts.regenerating
            HoverHandler { id: regeneratingHover }
        }
    }

    // The menu is filled from the note's state each time it opens.
    property var made: []
    function openMenu() {
        while (actionsMenu.count > 0)
            actionsMenu.takeItem(0)
        for (const old of made)
            old.destroy()
        made = []
        for (const entry of header.screen.menuEntries) {
            const made1 = entry.kind === "divider" ? divider.createObject(actionsMenu.contentItem)
                                                   : action.createObject(actionsMenu.contentItem, { entry: entry })
            made.push(made1)
            actionsMenu.addItem(made1)
        }
        actionsMenu.popup(menuButton, menuButton.width - actionsMenu.width, menuButton.height)
    }

    PopupMenu {
        id: actionsMenu
        objectName: "noteActionsMenu"
        margins: 8
    }
    Component {
        id: action
        PopupMenuItem {
            required property var entry
            objectName: "noteMenu-" + entry.action
            text: entry.text
            symbol: entry.symbol
            enabled: entry.enabled
            destructive: entry.destructive
            Accessible.name: entry.text
            onTriggered: header.screen.runMenuAction(entry.action)
        }
    }
    Component {
        id: divider
        PopupMenuSeparator {}
    }
}
