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

    onClicked: {
        if (menu)
            menu.popup(button, 0, button.height)
    }
}
