pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.Ui
import Corvane.Meetings

// The notch's "Meeting detected" card: the application's icon, the title,
// a green dot with "<meeting> · now", "Start recording", "Not now", the
// options button, and the countdown bar.
NotchMeetingCard {
    id: notch

    objectName: "notchMeetingDetected"

    mark: MeetingAppIcon {
        card: notch.card
        size: 30
        fallbackColor: notch.dim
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
    actions: [
        Repeater {
            model: notch.card.buttons
            delegate: MeetingButton {
                required property var modelData
                objectName: "meetingButton" + modelData.name
                glyph: modelData.button === MeetingCard.Start
                text: modelData.text
                radius: 14
                buttonHeight: 28
                fill: modelData.primary ? notch.card.tileColor : Theme.darkColors.inkAt(0.14)
                outline: fill
                foreground: notch.white
                onClicked: notch.card.press(modelData.button)
            }
        },
        Item { Layout.fillWidth: true },
        T.AbstractButton {
            id: options
            objectName: "meetingOptions"
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            hoverEnabled: true
            Accessible.name: notch.card.moreOptionsText
            Accessible.onPressAction: if (options.enabled) options.clicked()
            contentItem: Symbol {
                name: "ellipsis"
                size: 12
                font.weight: Font.Bold
                color: notch.white
            }
            background: Rectangle {
                radius: 15
                color: Theme.darkColors.inkAt(options.pressed ? 0.3 : (options.hovered ? 0.22 : 0.14))
            }
            MeetingToolTip { visible: options.hovered; text: notch.card.moreOptionsText }
            onClicked: notch.card.showOptions()
        }
    ]

    MeetingCountdownBar {
        card: notch.card
        color: Theme.darkColors.inkAt(0.35)
    }
}
