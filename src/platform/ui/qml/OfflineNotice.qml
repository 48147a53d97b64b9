import QtQuick
import Corvane.Ui

// An inline notice shown only while offline: the no-network symbol and the
// caller's text in the accent, on a tinted rounded fill across the full width.
// It observes `connectivity` (anything with an `isOnline` property, normally
// Connectivity); while online it takes no space.
Item {
    id: notice

    property string text
    property QtObject connectivity: null
    property bool offline: connectivity ? !connectivity.isOnline : false
    property ThemeColors colors: Theme.colors

    visible: offline
    implicitWidth: offline ? label.implicitWidth + 24 : 0
    implicitHeight: offline ? label.implicitHeight + 18 : 0

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Rectangle {
        objectName: "noticeFill"
        anchors.fill: parent
        radius: 10
        color: notice.colors.tint
    }
    Row {
        id: label
        x: 12
        y: 9
        width: parent.width - 24
        spacing: 6
        Symbol {
            id: glyph
            name: "wifi.slash"
            size: Theme.callout
            color: notice.colors.accent
        }
        PlainText {
            id: message
            objectName: "noticeText"
            width: label.width - glyph.width - label.spacing
            text: notice.text
            font.pixelSize: Theme.callout
            color: notice.colors.accent
            wrapMode: Text.Wrap
        }
    }
}
