import QtQuick
import Corvane.Study

// A one-shot burst of 90 falling pieces over a result screen: each falls from
// 40 above the top to 40 below the bottom, drifts, turns and fades on one
// ease-in curve after its delay. Takes no clicks.
Item {
    id: confetti

    property var pieces: []

    clip: true
    enabled: false
    Component.onCompleted: pieces = Confetti.burst(width, height)

    Repeater {
        model: confetti.pieces
        delegate: Rectangle {
            id: piece
            required property var modelData
            property real travel: 0   // 0 at the start, 1 at the end

            width: modelData.width
            height: modelData.height
            radius: 2
            color: modelData.color
            x: modelData.startX - width / 2 + modelData.drift * travel
            y: -40 - height / 2 + modelData.fall * travel
            opacity: 1 - travel
            transform: Rotation {
                origin.x: piece.width / 2
                origin.y: piece.height / 2
                axis { x: 1; y: 1; z: 0.5 }
                angle: piece.modelData.spin * 360 * piece.travel
            }

            SequentialAnimation on travel {
                running: true
                PauseAnimation { duration: piece.modelData.delay * 1000 }
                NumberAnimation { from: 0; to: 1; duration: piece.modelData.duration * 1000; easing.type: Easing.InQuad }
            }
        }
    }
}
