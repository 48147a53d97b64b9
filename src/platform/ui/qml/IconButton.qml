import QtQuick
import QtQuick.Templates as T
import Corvane.Ui

// A button drawn as an icon button: a symbol (and optional text) in a
// HoverTarget of `size`. Give `Accessible.name` when there is no text.
T.AbstractButton {
    id: button

    property real size: 28
    property string symbol
    property real textSize: Theme.body
    property ThemeColors colors: Theme.colors
    property color foreground: colors.primary

    hoverEnabled: true
    padding: 0
    implicitWidth: target.implicitWidth
    implicitHeight: target.implicitHeight
    Accessible.name: text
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
        colors: button.colors
    }

    contentItem: HoverTarget {
        id: target
        size: button.size
        pressed: button.pressed
        hovered: button.hovered
        enabled: button.enabled
        colors: button.colors

        Row {
            spacing: 4
            Symbol {
                visible: button.symbol !== ""
                name: button.symbol
                size: button.textSize
                color: button.foreground
                height: label.visible ? label.implicitHeight : undefined
            }
            PlainText {
                id: label
                Accessible.ignored: true
                visible: button.text !== ""
                text: button.text
                font.pixelSize: button.textSize
                color: button.foreground
            }
        }
    }
}
