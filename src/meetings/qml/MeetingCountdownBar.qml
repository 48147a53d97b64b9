import QtQuick
import Corvane.Meetings

// The countdown of a meeting card: a 2-high capsule 2 above the card's bottom
// edge, starting `card.barLeft` in, as long as the model says; it shrinks
// towards the left in linear steps of a quarter second.
Rectangle {
    id: bar

    required property MeetingCard card

    objectName: "meetingCountdownBar"
    x: card.barLeft
    y: parent ? parent.height - 4 : 0
    width: card.barWidth
    height: 2
    radius: 1
    Accessible.ignored: true
    Behavior on width { NumberAnimation { duration: bar.card.reduceMotion ? 0 : 250; easing.type: Easing.Linear } }
}
