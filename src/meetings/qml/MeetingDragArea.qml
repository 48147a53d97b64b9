import QtQuick
import QtQuick.Window
import Corvane.Meetings

// Pressing here lets the window manager move the pill that shows the card.
MouseArea {
    id: area

    required property MeetingCard card

    cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
    Accessible.role: Accessible.Grip
    Accessible.name: card.dragHelp
    onPressed: area.card.startMove(area.Window.window)
}
