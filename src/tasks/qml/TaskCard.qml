import QtQuick
import Corvane.Ui
import Corvane.Tasks

// The card look of a task row or day cell (TaskHoverStyle): base fill,
// highlight gradient, border and a shadow that lifts while hovered. Fill the
// item it decorates; set `hovering` and `selected`.
Item {
    id: card

    property bool selected: false
    property bool hovering: false
    property real cornerRadius: 10
    readonly property TaskHoverStyle style: TaskHoverStyle {
        selected: card.selected
        hovering: card.hovering
        dark: Theme.colors.dark
        reduceMotion: Theme.reduceMotion
    }

    scale: style.scale
    Behavior on scale { NumberAnimation { duration: card.style.animationDuration; easing.type: Easing.OutQuad } }

    SoftShadow {
        anchors.fill: parent
        radius: card.cornerRadius
        blur: card.style.shadowRadius
        offsetY: card.style.shadowOffsetY
        color: card.style.shadowColor
    }
    Rectangle {
        anchors.fill: parent
        radius: card.cornerRadius
        color: card.style.baseColor
    }
    Rectangle {
        anchors.fill: parent
        radius: card.cornerRadius
        visible: card.style.highlighted
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: card.style.gradientStart }
            GradientStop { position: 1; color: card.style.gradientEnd }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: card.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: card.style.borderColor
    }
}
