pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Meetings

// The notch's "Meeting ended" card: the blue tile with the wave, the title,
// a red dot with the running length, "Finish and save" first and prominent,
// "Keep recording", and the countdown bar.
NotchMeetingCard {
    id: notch

    objectName: "notchMeetingEnded"

    mark: Rectangle {
        objectName: "meetingTile"
        Layout.preferredWidth: 30
        Layout.preferredHeight: 30
        radius: 8
        color: notch.card.tileColor
        InkGlyph {
            anchors.centerIn: parent
            width: 15
            height: 9
            color: notch.white
        }
    }
    status: [
        Rectangle {
            Layout.preferredWidth: 6
            Layout.preferredHeight: 6
            radius: 3
            color: notch.card.dotColor
        },
        PlainText {
            objectName: "meetingSubtitle"
            Layout.fillWidth: true
            text: notch.card.subtitle
            elide: Text.ElideRight
            maximumLineCount: 1
            color: notch.dim
            font.pixelSize: 12
        }
    ]
    actions: Repeater {
        model: notch.card.buttons
        delegate: MeetingButton {
            required property var modelData
            objectName: "meetingButton" + modelData.name
            text: modelData.text
            radius: 14
            buttonHeight: 28
            fill: modelData.primary ? notch.card.tileColor : Theme.darkColors.inkAt(0.14)
            outline: fill
            foreground: notch.white
            onClicked: notch.card.press(modelData.button)
        }
    }

    MeetingCountdownBar {
        card: notch.card
        color: Theme.darkColors.inkAt(0.35)
    }
}
