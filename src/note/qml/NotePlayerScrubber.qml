import QtQuick
import Corvane.Ui
import Corvane.Note

// The seek track of the expanded player: the played part, a marker and the
// time bubble where the pointer hovers, and seeking while pressed or dragged.
Item {
    id: scrubber

    required property FloatingPlayerModel model
    property real hoverX: -1
    property real dragFraction: -1
    readonly property bool hovering: hoverX >= 0
    readonly property bool dragging: dragFraction >= 0
    readonly property bool active: hovering || dragging
    readonly property real fraction: dragging ? dragFraction : model.progress
    readonly property real trackHeight: active ? 6 : 4
    readonly property real bubbleX: dragging ? dragFraction * width : hoverX

    objectName: "playerScrubber"
    implicitHeight: 24
    enabled: model.canScrub
    Accessible.role: Accessible.Slider
    Accessible.name: model.texts.position

    Rectangle {
        id: track
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: scrubber.trackHeight
        radius: height / 2
        color: Theme.colors.inkAt(0.12)
        Behavior on height { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    Rectangle {
        objectName: "scrubberFill"
        anchors.verticalCenter: parent.verticalCenter
        width: scrubber.fraction * scrubber.width
        height: scrubber.trackHeight
        radius: height / 2
        color: Theme.colors.accent
        Behavior on height { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    Rectangle {
        objectName: "scrubberMarker"
        visible: scrubber.hovering && !scrubber.dragging
        anchors.verticalCenter: parent.verticalCenter
        x: scrubber.hoverX - 1
        width: 2
        height: scrubber.trackHeight
        color: Theme.colors.inkAt(0.4)
    }
    Rectangle {
        objectName: "scrubberKnob"
        visible: scrubber.active && scrubber.enabled
        anchors.verticalCenter: parent.verticalCenter
        x: scrubber.fraction * scrubber.width - 7
        width: 14
        height: 14
        radius: 7
        color: Theme.colors.onAccent
        border.width: 1
        border.color: Theme.colors.blackAt(0.2)
    }
    Rectangle {
        objectName: "scrubberBubble"
        visible: scrubber.active && scrubber.enabled
        x: scrubber.model.bubbleCentre(scrubber.bubbleX, scrubber.width) - width / 2
        y: -12 - height / 2
        width: bubbleText.implicitWidth + 14
        height: bubbleText.implicitHeight + 6
        radius: 6
        color: Theme.colors.primary
        PlainText {
            id: bubbleText
            anchors.centerIn: parent
            text: scrubber.model.timeTextAt(scrubber.bubbleX, scrubber.width)
            font.family: "monospace"
            font.pixelSize: Theme.caption
            color: Theme.colors.background
        }
    }

    MouseArea {
        objectName: "scrubberArea"
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        onPositionChanged: mouse => {
            scrubber.hoverX = Math.max(0, Math.min(mouse.x, scrubber.width))
            if (pressed)
                scrubber.seekAt(mouse.x)
        }
        onPressed: mouse => scrubber.seekAt(mouse.x)
        onReleased: scrubber.dragFraction = -1
        onCanceled: scrubber.dragFraction = -1
        onExited: scrubber.hoverX = -1
    }

    function seekAt(x) {
        dragFraction = model.fractionAt(x, width)
        model.seekToFraction(dragFraction)
    }
}
