import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Meetings

// The frame of the notch's meeting cards, 370 wide: a head row (the mark, the
// title and a one-line status under it) over a row of controls, in white on
// the notch's black.
Item {
    id: frame

    required property MeetingCard card
    property alias mark: markSlot.data
    property alias status: statusSlot.data
    property alias actions: actionRow.data
    readonly property color white: Theme.darkColors.inkAt(1)
    readonly property color dim: Theme.darkColors.inkAt(0.55)

    implicitWidth: card.size.width
    implicitHeight: card.size.height
    Accessible.role: Accessible.Grouping
    Accessible.name: card.title
    Accessible.description: card.hint

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.topMargin: 14
        anchors.bottomMargin: 18
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            RowLayout {
                id: markSlot
                spacing: 0
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                PlainText {
                    objectName: "meetingTitle"
                    Layout.fillWidth: true
                    text: frame.card.title
                    elide: Text.ElideRight
                    color: frame.white
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
                RowLayout {
                    id: statusSlot
                    Layout.fillWidth: true
                    spacing: 6
                }
            }
        }
        RowLayout {
            id: actionRow
            Layout.fillWidth: true
            spacing: 8
        }
    }
}
