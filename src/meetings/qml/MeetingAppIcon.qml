import QtQuick
import Corvane.Ui
import Corvane.Meetings

// The meeting application's icon from the desktop in a `size` square, or the
// video symbol in the secondary colour when the desktop has none for it.
Item {
    id: icon

    required property MeetingCard card
    property real size: 28
    property color fallbackColor: Theme.colors.secondary

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    AppIconImage {
        objectName: "meetingAppIcon"
        anchors.fill: parent
        visible: icon.card.hasAppIcon
        iconName: icon.card.iconName
    }
    Symbol {
        objectName: "meetingAppIconFallback"
        anchors.centerIn: parent
        visible: !icon.card.hasAppIcon
        name: "video.fill"
        size: Theme.body
        color: icon.fallbackColor
    }
}
