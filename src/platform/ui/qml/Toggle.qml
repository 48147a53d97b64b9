import QtQuick
import QtQuick.Templates as T
import Corvane.Ui

// An on/off switch drawn in the theme's colours: the accent when on, a light
// fill of the ink when off, with a white knob. Text, when set, sits on its left.
T.Switch {
    id: toggle

    property ThemeColors colors: Theme.colors

    hoverEnabled: true
    spacing: 8
    padding: 2
    implicitWidth: (text !== "" ? implicitContentWidth + spacing : 0) + indicator.width + leftPadding + rightPadding
    implicitHeight: Math.max(implicitContentHeight, indicator.height) + topPadding + bottomPadding
    opacity: enabled ? 1 : 0.4

    indicator: Rectangle {
        x: toggle.width - width - toggle.rightPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 20
        radius: height / 2
        color: toggle.checked ? toggle.colors.accent : toggle.colors.inkAt(toggle.hovered ? 0.22 : 0.16)

        FocusRing {
            shown: toggle.visualFocus
            cornerRadius: parent.radius
            colors: toggle.colors
        }

        Rectangle {
            width: 16
            height: 16
            radius: 8
            anchors.verticalCenter: parent.verticalCenter
            x: toggle.checked ? parent.width - width - 2 : 2
            color: "white"
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.08)
        }
    }
    contentItem: PlainText {
        Accessible.ignored: true
        rightPadding: toggle.text !== "" ? toggle.indicator.width + toggle.spacing : 0
        text: toggle.text
        font.pixelSize: Theme.body
        color: toggle.colors.primary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
