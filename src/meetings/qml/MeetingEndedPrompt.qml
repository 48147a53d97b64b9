pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Meetings

// The pill's "Meeting ended" card: the accent tile with the wave, the title
// and the running length, "Keep recording" and "Finish and save", and the
// countdown bar along the bottom. The pill draws the surface.
Item {
    id: prompt

    required property MeetingCard card
    readonly property ThemeColors colors: Theme.colors

    objectName: "meetingEndedPrompt"
    implicitWidth: card.size.width
    implicitHeight: card.size.height
    Accessible.role: Accessible.Grouping
    Accessible.name: card.title
    Accessible.description: card.hint

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 10
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 12

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            RowLayout {
                anchors.fill: parent
                spacing: 12
                Rectangle {
                    objectName: "meetingTile"
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    radius: 7
                    color: prompt.colors.accent
                    InkGlyph {
                        anchors.centerIn: parent
                        width: 15
                        height: 9
                        color: Theme.darkColors.inkAt(1)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    PlainText {
                        objectName: "meetingTitle"
                        Layout.fillWidth: true
                        text: prompt.card.title
                        elide: Text.ElideRight
                        color: prompt.colors.primary
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                    PlainText {
                        objectName: "meetingSubtitle"
                        Layout.fillWidth: true
                        text: prompt.card.subtitle
                        elide: Text.ElideRight
                        color: prompt.colors.secondary
                        font.pixelSize: 11
                    }
                }
            }
            MeetingDragArea {
                anchors.fill: parent
                card: prompt.card
            }
        }

        Repeater {
            model: prompt.card.buttons
            delegate: MeetingButton {
                required property var modelData
                objectName: "meetingButton" + modelData.name
                text: modelData.text
                fill: modelData.primary ? prompt.colors.accent : prompt.colors.inkAt(0)
                outline: modelData.primary ? prompt.colors.accent : prompt.colors.inkAt(0.2)
                foreground: modelData.primary ? Theme.darkColors.inkAt(1) : prompt.colors.primary
                onClicked: prompt.card.press(modelData.button)
            }
        }
    }

    MeetingCountdownBar {
        card: prompt.card
        color: prompt.colors.inkAt(0.25)
    }
}
