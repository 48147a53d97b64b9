pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.Ui
import Corvane.Meetings

// The pill's "Meeting detected" card: the application's icon, the title and
// "<meeting> · now", a split button (start recording, options) and a close
// button over the card's top-left corner. The pill draws the surface.
Item {
    id: prompt

    required property MeetingCard card
    readonly property ThemeColors colors: Theme.colors

    objectName: "meetingDetectedPrompt"
    implicitWidth: card.size.width
    implicitHeight: card.size.height
    Accessible.role: Accessible.Grouping
    Accessible.name: card.title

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
                MeetingAppIcon {
                    card: prompt.card
                    size: 28
                    fallbackColor: prompt.colors.secondary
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
                    RowLayout {
                        spacing: 5
                        Rectangle {
                            Layout.preferredWidth: 6
                            Layout.preferredHeight: 6
                            radius: 3
                            color: prompt.card.dotColor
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
            }
            MeetingDragArea {
                anchors.fill: parent
                card: prompt.card
            }
        }

        // The split button: start, a thin divider, the options chevron.
        Rectangle {
            objectName: "meetingSplitButton"
            Layout.preferredWidth: split.implicitWidth
            Layout.preferredHeight: 30
            radius: 9
            color: prompt.colors.accent
            Row {
                id: split
                anchors.fill: parent
                MeetingButton {
                    objectName: "meetingStart"
                    glyph: true
                    text: prompt.card.startText
                    fill: Theme.darkColors.inkAt(0)
                    outline: Theme.darkColors.inkAt(0)
                    foreground: Theme.darkColors.inkAt(1)
                    onClicked: prompt.card.start()
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 0.5
                    height: 18
                    color: Theme.darkColors.inkAt(0.3)
                }
                T.AbstractButton {
                    id: options
                    objectName: "meetingOptions"
                    width: 30
                    height: 30
                    hoverEnabled: true
                    Accessible.name: prompt.card.moreOptionsText
                    Accessible.onPressAction: if (options.enabled) options.clicked()
                    contentItem: Symbol {
                        name: "chevron.down"
                        size: 10
                        font.weight: Font.DemiBold
                        color: Theme.darkColors.inkAt(1)
                    }
                    background: Rectangle {
                        radius: 9
                        color: Theme.darkColors.inkAt(options.pressed ? 0.18 : (options.hovered ? 0.08 : 0))
                    }
                    MeetingToolTip { visible: options.hovered; text: prompt.card.moreOptionsText }
                    onClicked: prompt.card.showOptions()
                }
            }
        }
    }

    // Straddles the top-left corner: the 18-point circle is centred 2 right of and 2 below it.
    T.AbstractButton {
        id: close
        objectName: "meetingClose"
        x: -12
        y: -12
        width: 28
        height: 28
        padding: 5
        hoverEnabled: true
        Accessible.name: prompt.card.dismissText
        Accessible.onPressAction: if (close.enabled) close.clicked()
        contentItem: Item {
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: prompt.colors.glassFill
                border.width: 1
                border.color: prompt.colors.inkAt(close.hovered ? 0.3 : 0.15)
            }
            Symbol {
                anchors.centerIn: parent
                name: "xmark"
                size: 8
                font.weight: Font.Bold
                color: prompt.colors.secondary
            }
        }
        MeetingToolTip { visible: close.hovered; text: prompt.card.dismissText }
        onClicked: prompt.card.dismiss()
    }
}
