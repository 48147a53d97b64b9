import QtQuick
import QtQuick.Templates as T
import Corvane.Ui

// A large button of the capture sheet's action row: a symbol and a text,
// filled with the accent when `prominent`, else bordered.
T.AbstractButton {
    id: button

    property string symbol
    property bool prominent: false
    property ThemeColors colors: Theme.colors

    hoverEnabled: true
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1 : 0.4
    Accessible.name: text
    Accessible.onPressAction: if (button.enabled) button.clicked()

    contentItem: Row {
        spacing: 6
        Symbol {
            name: button.symbol
            size: Theme.body
            color: button.prominent ? "white" : button.colors.primary
            anchors.verticalCenter: parent.verticalCenter
        }
        PlainText {
            text: button.text
            font.pixelSize: Theme.body
            font.weight: button.prominent ? Font.DemiBold : Font.Normal
            color: button.prominent ? "white" : button.colors.primary
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        radius: 8
        color: button.prominent ? button.colors.accent : button.colors.inkAt(0.06)
        border.width: button.prominent ? 0 : 1
        border.color: button.colors.separator
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.colors.inkAt(button.pressed ? 0.14 : (button.hovered ? 0.06 : 0))
        }
    }
}
