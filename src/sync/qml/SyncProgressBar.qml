import QtQuick

// A thin bar: filled to `value` (0…1), or a sliding segment while `indeterminate`.
Item {
    id: bar

    property real value: 0
    property bool indeterminate: false
    property color tint
    property color track

    implicitHeight: 6
    Accessible.role: Accessible.ProgressBar

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: bar.track
        clip: true

        Rectangle {
            visible: !bar.indeterminate
            width: parent.width * Math.max(0, Math.min(1, bar.value))
            height: parent.height
            radius: height / 2
            color: bar.tint
        }
        Rectangle {
            id: segment
            visible: bar.indeterminate
            width: parent.width * 0.3
            height: parent.height
            radius: height / 2
            color: bar.tint
            NumberAnimation on x {
                running: bar.indeterminate && bar.visible
                loops: Animation.Infinite
                from: -segment.width
                to: bar.width
                duration: 1400
            }
        }
    }
}
