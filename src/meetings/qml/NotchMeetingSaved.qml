import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Meetings

// The notch's flash after a meeting recording was saved: a green check and "Saved".
Item {
    id: flash

    required property MeetingCard card

    objectName: "notchMeetingSaved"
    implicitWidth: card.size.width
    implicitHeight: card.size.height
    Accessible.role: Accessible.StaticText
    Accessible.name: card.title

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        spacing: 12
        Symbol {
            name: "checkmark"
            size: 12
            font.weight: Font.Bold
            color: flash.card.dotColor
        }
        PlainText {
            objectName: "meetingTitle"
            Layout.fillWidth: true
            text: flash.card.title
            color: Theme.darkColors.inkAt(1)
            font.pixelSize: 13
            font.weight: Font.Medium
        }
    }
}
