import QtQuick
import Corvane.Ui

// A line of text with a bright band sweeping over it (the transcribing status).
Item {
    id: shimmer

    property alias text: label.text
    property color color
    property bool reduceMotion: false

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    PlainText {
        id: label
        color: shimmer.color
        opacity: 0.55
        font.pixelSize: 13
        font.weight: Font.Medium
    }
    Item {
        id: band
        height: parent.height
        width: parent.width * 0.35
        clip: true
        visible: !shimmer.reduceMotion
        NumberAnimation on x {
            running: band.visible && shimmer.visible
            loops: Animation.Infinite
            from: -band.width
            to: shimmer.width
            duration: 1100
        }
        PlainText {
            x: -band.x
            text: label.text
            color: shimmer.color
            font: label.font
        }
    }
}
