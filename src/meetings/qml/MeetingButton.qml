import QtQuick
import QtQuick.Templates as T
import Corvane.Ui
import Corvane.Meetings

// A text button of the meeting cards, `buttonHeight` high with 12 at each
// side: filled with `fill`, or outlined by `outline`; the wave glyph before
// the text when `glyph` is set.
T.AbstractButton {
    id: button

    property color fill: Theme.colors.inkAt(0)
    property color outline: Theme.colors.inkAt(0)
    property color foreground: Theme.colors.primary
    property real radius: 9
    property real buttonHeight: 30
    property bool glyph: false

    hoverEnabled: true
    leftPadding: 12
    rightPadding: 12
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: buttonHeight
    Accessible.name: text
    Accessible.onPressAction: if (button.enabled) button.clicked()

    contentItem: Row {
        spacing: 7
        InkGlyph {
            visible: button.glyph
            width: 16
            height: 9
            anchors.verticalCenter: parent.verticalCenter
            color: button.foreground
        }
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            color: button.foreground
            font.pixelSize: 12
            font.weight: Font.Medium
        }
    }
    background: Rectangle {
        radius: button.radius
        color: button.fill
        border.width: 1
        border.color: button.outline
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.darkColors.inkAt(button.pressed ? 0.18 : (button.hovered ? 0.08 : 0))
        }
    }
}
