import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Meetings

// The collapsed notch strip of a detected meeting: icon, "Meeting detected", green dot.
Item {
    id: peek

    required property MeetingCard card

    objectName: "notchMeetingPeek"
    implicitWidth: card.size.width
    implicitHeight: card.size.height
    Accessible.role: Accessible.Grouping
    Accessible.name: card.title

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        spacing: 10
        MeetingAppIcon {
            card: peek.card
            size: 22
            fallbackColor: Theme.darkColors.secondary
        }
        PlainText {
            objectName: "meetingTitle"
            text: peek.card.title
            color: Theme.darkColors.inkAt(1)
            font.pixelSize: 13
            font.weight: Font.Medium
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
        Rectangle {
            Layout.preferredWidth: 7
            Layout.preferredHeight: 7
            radius: 3.5
            color: peek.card.dotColor
        }
    }
}
