import QtQuick

// A blurred shadow of a rounded rectangle, drawn as stacked translucent
// outlines (works on every scene graph backend). Fill its parent's shape.
// Under an opaque shape set `hollow`: each outline is then drawn only as the
// ring that shows around the shape, not across the whole area the shape
// covers anyway (what the software renderer would blend pixel by pixel).
Item {
    id: shadow

    property real radius: 0       // corner radius of the shape
    property real blur: 8         // shadow radius
    property real offsetX: 0
    property real offsetY: 0
    property color color: "black" // colour with the shadow's opacity
    property bool hollow: false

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
            readonly property color tone: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b,
                                                  1 - Math.pow(1 - shadow.color.a, 1 / shadow.layers))
            // Wide enough to reach under the shape on every side, its corners included.
            readonly property real ring: Math.max(0, spread + Math.max(Math.abs(shadow.offsetX), Math.abs(shadow.offsetY)))
                                         + 0.3 * shadow.radius + 1
            readonly property bool ringOnly: shadow.hollow && 2 * ring < Math.min(width, height)
            color: ringOnly ? "transparent" : tone
            border.width: ringOnly ? ring : 0
            border.color: tone
        }
    }
}
