import QtQuick
import Corvane.Ui

// A floating translucent surface: the glass fill in a rounded shape with a
// wide and a tight shadow behind it and a 1-pixel inner border over the content.
// Children are the content; size the surface around them.
Item {
    id: glass

    property real radius: 14
    property ThemeColors colors: Theme.colors
    // Identity of the surface across changes; no effect with this fallback surface.
    property string glassId
    default property alias content: body.data

    SoftShadow {
        anchors.fill: parent
        radius: glass.radius
        blur: 16
        offsetY: 8
        color: glass.colors.glassShadowWide
    }
    SoftShadow {
        anchors.fill: parent
        radius: glass.radius
        blur: 1.5
        offsetY: 1
        color: glass.colors.glassShadowTight
    }
    Rectangle {
        objectName: "glassFill"
        anchors.fill: parent
        radius: glass.radius
        color: glass.colors.glassFill
    }
    Item {
        id: body
        anchors.fill: parent
    }
    Rectangle {
        objectName: "glassBorder"
        anchors.fill: parent
        radius: glass.radius
        color: "transparent"
        border.width: 1
        border.color: glass.colors.glassBorder
    }
}
