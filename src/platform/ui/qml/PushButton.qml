import QtQuick
import QtQuick.Templates as T
import Corvane.Ui

// A text button of dialogs: `prominent` fills it with the accent (or the
// destructive red when `destructive`), otherwise a light fill of the ink.
T.AbstractButton {
    id: button

    property bool prominent: false
    property bool destructive: false
    property ThemeColors colors: Theme.colors

    hoverEnabled: true
    leftPadding: 14
    rightPadding: 14
    topPadding: 5
    bottomPadding: 5
    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1 : 0.4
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

    readonly property color fill: prominent ? (destructive ? colors.destructive : colors.accent) : colors.inkAt(0.08)

    contentItem: PlainText {
        Accessible.ignored: true
        text: button.text
        font.pixelSize: Theme.body
        font.weight: button.prominent ? Font.DemiBold : Font.Normal
        color: button.prominent ? "white" : (button.destructive ? button.colors.destructive : button.colors.primary)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 6
        color: button.fill
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.colors.inkAt(button.pressed ? 0.14 : (button.hovered ? 0.06 : 0))
        }
        FocusRing {
            shown: button.visualFocus
            cornerRadius: parent.radius
            colors: button.colors
        }
    }
}
