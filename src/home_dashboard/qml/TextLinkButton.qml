import QtQuick
import QtQuick.Templates as T
import Corvane.Ui

// A text-only button drawn like an icon button (the kit's hover target of
// `size`), with the pointing hand over it.
T.AbstractButton {
    id: button

    property real size: 28
    property real textSize: Theme.callout
    property color foreground: Theme.colors.secondary

    hoverEnabled: true
    padding: 0
    implicitWidth: target.implicitWidth
    implicitHeight: target.implicitHeight
    Accessible.name: text
    Accessible.onPressAction: if (button.enabled) button.clicked()

    contentItem: HoverTarget {
        id: target
        size: button.size
        pressed: button.pressed
        hovered: button.hovered
        enabled: button.enabled
        PlainText {
            text: button.text
            font.pixelSize: button.textSize
            color: button.foreground
        }
    }
    LinkPointer {}
}
