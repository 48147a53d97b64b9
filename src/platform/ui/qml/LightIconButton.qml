import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Corvane.Ui

// An icon button with a tooltip, as IconButton looks and acts, light to make
// for rows that each have some (an answer's actions, a passage's copy). At
// rest it is only its symbol, dimmed when disabled; the highlight with its
// tooltip and the focus ring are made the first time the pointer, a press or
// the keyboard focus comes to it, and kept from then on. Give `tip`: the
// tooltip and the name assistive technologies read.
T.AbstractButton {
    id: button

    property string symbol
    property string tip
    property real textSize: Theme.body
    property color foreground: Theme.colors.primary

    // The parts shown only under the pointer, pressed or focused are made.
    property bool dressed: false
    readonly property bool needsDress: hovered || pressed || visualFocus
    onNeedsDressChanged: if (needsDress) dressed = true

    hoverEnabled: true
    padding: 0
    opacity: feedback.opacity
    implicitWidth: Math.max(28, glyph.implicitWidth + 12)
    implicitHeight: Math.max(28, glyph.implicitHeight)
    Accessible.name: tip
    // Assistive technologies press it as a click does.
    Accessible.onPressAction: if (button.enabled) button.clicked()
    // Return and Enter press it when it shows the keyboard focus (as IconButton).
    Keys.onReturnPressed: (event) => button.pressFromKeyboard(event)
    Keys.onEnterPressed: (event) => button.pressFromKeyboard(event)
    function pressFromKeyboard(event) {
        event.accepted = button.visualFocus
        if (event.accepted && button.enabled)
            button.clicked()
    }

    ButtonFeedback {
        id: feedback
        kind: ButtonFeedback.IconButton
        enabled: button.enabled
        pressed: button.pressed
        hovered: button.hovered
    }

    // The highlight and the symbol are the button's own children, not its
    // background and content (which a control makes in a deferred pass).
    Loader {
        anchors.fill: parent
        z: -1
        active: button.dressed
        sourceComponent: HoverTarget {
            // Hovered only once made, so that the first highlight fades in as later ones do.
            property bool made: false
            Component.onCompleted: made = true
            hovered: made && button.hovered
            pressed: button.pressed
            enabled: button.enabled
            opacity: 1 // the button as a whole is dimmed when disabled
            ToolTip.visible: button.hovered
            ToolTip.text: button.tip
        }
    }

    Symbol {
        id: glyph
        anchors.centerIn: parent
        name: button.symbol
        size: button.textSize
        color: button.foreground
    }

    Loader {
        anchors.fill: parent
        z: 100
        active: button.dressed
        // The ring reaches outside the loader's size, which the loader sets on its item.
        sourceComponent: Item {
            FocusRing {
                shown: button.visualFocus
            }
        }
    }
}
