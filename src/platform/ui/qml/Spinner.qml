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

    Item {
        id: wheel
        anchors.fill: parent
        Repeater {
            model: 8
            Rectangle {
                required property int index
                x: (spinner.size - width) / 2
                y: 0
                width: Math.max(1.5, spinner.size / 8)
                height: spinner.size * 0.3
                radius: width / 2
                color: spinner.color
                opacity: 0.25 + 0.75 * (index / 7)
                transform: Rotation {
                    origin.x: width / 2
                    origin.y: spinner.size / 2
                    angle: index * 45
                }
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.running
        }
    }
}
