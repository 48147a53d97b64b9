import QtQuick
import QtQuick.Templates as T
import Corvane.Ui

// A row-shaped button whose `contentItem` carries its own padding and width.
// The hover/press tint lies over the label (it takes no clicks).
T.AbstractButton {
    id: button

    property real cornerRadius: 8
    property ThemeColors colors: Theme.colors

    hoverEnabled: true
    padding: 0
    implicitWidth: contentItem ? contentItem.implicitWidth : 0
    implicitHeight: contentItem ? contentItem.implicitHeight : 0
    opacity: feedback.opacity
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

    ButtonFeedback {
        id: feedback
        kind: ButtonFeedback.RowButton
        enabled: button.enabled
        pressed: button.pressed
        hovered: button.hovered
    }

    property real restingFill: feedback.hoverFillOpacity
    Behavior on restingFill {
        NumberAnimation { duration: Theme.hoverDuration; easing.type: Easing.OutQuad }
    }

    Rectangle {
        objectName: "hoverFill"
        z: 10
        anchors.fill: parent
        radius: button.cornerRadius
        color: button.colors.inkAt(feedback.pressed && feedback.enabled ? feedback.fillOpacity
                                                                          : button.restingFill)
    }
    FocusRing {
        shown: button.visualFocus
        inset: true
        cornerRadius: button.cornerRadius
        colors: button.colors
    }
}
