import QtQuick
import QtQuick.Templates as T
import Corvane.Ui

// A popover hanging below its parent item, with an arrow pointing at the
// parent's centre. Closed by Escape or a click outside. Children are its content.
T.Popup {
    id: popover

    property ThemeColors colors: Theme.colors
    readonly property real arrowSize: 8

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height + 4 : 0
    topPadding: 14 + arrowSize
    leftPadding: 14
    rightPadding: 14
    bottomPadding: 14
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    background: Item {
        Rectangle {
            objectName: "popoverArrow"
            width: popover.arrowSize * 2 * 0.7072
            height: width
            rotation: 45
            x: (parent.width - width) / 2
            y: popover.arrowSize - height / 2
            color: popover.colors.background
            border.width: 1
            border.color: popover.colors.glassBorder
        }
        Rectangle {
            objectName: "popoverBody"
            y: popover.arrowSize
            width: parent.width
            height: parent.height - popover.arrowSize
            radius: 10
            color: popover.colors.background
            border.width: 1
            border.color: popover.colors.glassBorder
            z: 1
            SoftShadow {
                z: -1
                anchors.fill: parent
                radius: parent.radius
                blur: 12
                offsetY: 4
                color: popover.colors.glassShadowTight
            }
        }
        // Covers the body's border where the arrow joins it.
        Rectangle {
            z: 2
            width: popover.arrowSize * 2 * 0.7072 - 2
            height: 2
            x: (parent.width - width) / 2
            y: popover.arrowSize
            color: popover.colors.background
        }
    }
}
