import QtQuick
import QtQuick.Templates as T
import Corvane.Ui

// A round 28-pixel button of the notch recording row: a bold symbol on a
// faint white circle, with a tooltip and an accessible name of `help`.
T.AbstractButton {
    id: button

    property string symbol
    property string help
    property color tint
    property color fill

    implicitWidth: 28
    implicitHeight: 28
    hoverEnabled: true
    Accessible.name: help
    Accessible.onPressAction: if (button.enabled) button.clicked()

    background: Rectangle { radius: 14; color: button.fill; }
    contentItem: Item {
        Symbol { anchors.centerIn: parent; name: button.symbol; size: 10; color: button.tint }
    }
    RecordingToolTip { text: button.help; visible: button.hovered }
}
