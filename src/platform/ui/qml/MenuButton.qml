import QtQuick
import QtQuick.Templates as T
import Corvane.Ui

// A plain menu button: its `contentItem` is a custom label (often a
// HoverTarget), no bezel, no disclosure arrow, at its ideal size; a click
// opens `menu` below it.
T.AbstractButton {
    id: button

    property T.Menu menu

    hoverEnabled: true
    padding: 0
    implicitWidth: contentItem ? contentItem.implicitWidth : 0
    implicitHeight: contentItem ? contentItem.implicitHeight : 0
    // Assistive technologies press it as a click does (the template leaves
    // their press action without effect).
    Accessible.onPressAction: if (button.enabled) button.clicked()
    // Return and Enter press the button when it shows the keyboard focus;
    // otherwise (its focus came from a click) they go on to the screen's
    // default action. Space presses it as the template does.
    Keys.onReturnPressed: (event) => button.pressFromKeyboard(event)
    Keys.onEnterPressed: (event) => button.pressFromKeyboard(event)
    function pressFromKeyboard(event) {
        event.accepted = button.visualFocus
        if (event.accepted && button.enabled)
            button.clicked()
    }

    FocusRing {
        shown: button.visualFocus
    }

    // Below the button where the menu fits, else above it; aligned to the
    // button's right edge where it would pass the window's. Left to itself a
    // menu squeezed in at an edge shrinks to a sliver.
    onClicked: {
        if (!menu)
            return
        const below = button.mapToItem(null, 0, button.height)
        const room = button.Window.window ? button.Window.window : null
        const fitsBelow = !room || below.y + menu.implicitHeight <= room.height
        const fitsRight = !room || below.x + menu.implicitWidth <= room.width
        menu.popup(button, fitsRight ? 0 : button.width - menu.implicitWidth,
                   fitsBelow ? button.height : -menu.implicitHeight)
    }
}
