import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Meetings

// The notch's flash after a recording started: a pulsing red dot and the running length.
Item {
    id: flash

    required property MeetingCard card

    objectName: "notchRecordingStarted"
    implicitWidth: card.size.width
    implicitHeight: card.size.height
    Accessible.role: Accessible.StaticText
    Accessible.name: card.subtitle

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        spacing: 12
        Rectangle {
            objectName: "meetingPulse"
            Layout.preferredWidth: 8
            Layout.preferredHeight: 8
            radius: 4
            color: flash.card.dotColor
            SequentialAnimation on opacity {
                running: !flash.card.reduceMotion
                loops: Animation.Infinite
                NumberAnimation { to: 0.35; duration: 600 }
                NumberAnimation { to: 1; duration: 600 }
            }
        }
        PlainText {
            objectName: "meetingSubtitle"
            Layout.fillWidth: true
            text: flash.card.subtitle
            color: Theme.darkColors.inkAt(1)
            font.pixelSize: 13
            font.weight: Font.Medium
        }
    }
}
