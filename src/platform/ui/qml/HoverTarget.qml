import QtQuick
import Corvane.Ui

// The square body of an icon button: the label padded by 6 on each side in a
// frame at least `size` by `size`, the whole frame taking hover and clicks,
// a rounded highlight in the primary ink behind it (see ButtonFeedback).
// Used on its own as the label of menus; IconButton wraps it.
Item {
    id: target

    property real size: 28
    property bool pressed: false
    property bool hovered: hover.hovered
    property ThemeColors colors: Theme.colors
    default property alias label: holder.data

    implicitWidth: Math.max(size, holder.childrenRect.width + 12)
    implicitHeight: Math.max(size, holder.childrenRect.height)
    opacity: feedback.opacity

    ButtonFeedback {
        id: feedback
        kind: ButtonFeedback.IconButton
        enabled: target.enabled
        pressed: target.pressed
        hovered: target.hovered
    }

    property real restingFill: feedback.hoverFillOpacity
    Behavior on restingFill {
        NumberAnimation { duration: Theme.hoverDuration; easing.type: Easing.OutQuad }
    }

    Rectangle {
        objectName: "hoverFill"
        anchors.fill: parent
        radius: 6
        color: target.colors.inkAt(feedback.pressed && feedback.enabled ? feedback.fillOpacity
                                                                          : target.restingFill)
    }

    Item {
        id: holder
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }

    HoverHandler {
        id: hover
    }
}
