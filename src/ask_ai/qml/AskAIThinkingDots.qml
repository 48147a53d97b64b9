import QtQuick
import Corvane.Ui

// Three dots, the lit one moving every 0.35 s; all lit and still when the
// desktop asks for reduced motion.
Row {
    id: dots

    property color color: Theme.colors.accent
    property bool reduceMotion: false
    property int phase: 0

    spacing: 4

    Timer {
        interval: 350
        repeat: true
        running: dots.visible && !dots.reduceMotion
        onTriggered: dots.phase = (dots.phase + 1) % 3
    }
    Repeater {
        model: 3
        Rectangle {
            required property int index
            width: 6
            height: 6
            radius: 3
            anchors.verticalCenter: parent.verticalCenter
            color: dots.color
            opacity: dots.reduceMotion || dots.phase === index ? 1.0 : 0.3
        }
    }
}
