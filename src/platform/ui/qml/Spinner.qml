import QtQuick
import Corvane.Ui

// A small indeterminate progress indicator (spokes fading around a circle).
Item {
    id: spinner

    property real size: 14
    property color color: Theme.colors.secondary
    property bool running: visible

    implicitWidth: size
    implicitHeight: size

    // One spoke of a wheel `size` wide, turned to its place.
    component Spoke: Rectangle {
        id: spoke
        property int index
        property real size
        x: (size - width) / 2
        y: 0
        width: Math.max(1.5, size / 8)
        height: size * 0.3
        radius: width / 2
        opacity: 0.25 + 0.75 * (index / 7)
        transform: Rotation {
            origin.x: spoke.width / 2
            origin.y: spoke.size / 2
            angle: spoke.index * 45
        }
    }

    Item {
        id: wheel
        anchors.fill: parent
        // Eight spokes, each a step darker; made as plain items (no Repeater
        // and its model), since a spinner is often among a window's first items.
        Spoke { index: 0; size: spinner.size; color: spinner.color }
        Spoke { index: 1; size: spinner.size; color: spinner.color }
        Spoke { index: 2; size: spinner.size; color: spinner.color }
        Spoke { index: 3; size: spinner.size; color: spinner.color }
        Spoke { index: 4; size: spinner.size; color: spinner.color }
        Spoke { index: 5; size: spinner.size; color: spinner.color }
        Spoke { index: 6; size: spinner.size; color: spinner.color }
        Spoke { index: 7; size: spinner.size; color: spinner.color }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.running
        }
    }
}
