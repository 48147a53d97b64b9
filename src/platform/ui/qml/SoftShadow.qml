import QtQuick

// A blurred shadow of a rounded rectangle, drawn as stacked translucent
// outlines (works on every scene graph backend). Fill its parent's shape.
Item {
    id: shadow

    property real radius: 0       // corner radius of the shape
    property real blur: 8         // shadow radius
    property real offsetX: 0
    property real offsetY: 0
    property color color: "black" // colour with the shadow's opacity

    readonly property int layers: Math.max(2, Math.min(10, Math.ceil(blur)))

    Repeater {
        model: shadow.layers
        Rectangle {
            required property int index
            readonly property real spread: shadow.blur * ((index + 0.5) / shadow.layers - 0.5)
            x: shadow.offsetX - spread
            y: shadow.offsetY - spread
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: Math.max(0, shadow.radius + spread)
            color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b,
                           1 - Math.pow(1 - shadow.color.a, 1 / shadow.layers))
        }
    }
}
