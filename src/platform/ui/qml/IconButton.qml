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
                visible: button.text !== ""
                text: button.text
                font.pixelSize: button.textSize
                color: button.foreground
            }
        }
    }
}
