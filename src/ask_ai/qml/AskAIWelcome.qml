pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.AskAI

// The welcome state of an empty chat: the greeting, the composer and three
// suggestions that fill the composer without sending.
Item {
    id: welcome

    required property AskAIScreenModel screen

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: welcome.screen.compact ? 12 : 32
        anchors.rightMargin: welcome.screen.compact ? 12 : 32
        anchors.bottomMargin: welcome.screen.compact ? 12 : 14
        spacing: 0

        Item { Layout.fillHeight: true; Layout.minimumHeight: 20 }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.bottomMargin: welcome.screen.compact ? 16 : 22
            spacing: 8
            PlainText {
                objectName: "welcomeTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: welcome.screen.welcomeTitle
                font.pixelSize: welcome.screen.compact ? 20 : 26
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            PlainText {
                objectName: "welcomeSubtitle"
                visible: text !== ""
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: welcome.screen.welcomeSubtitle
                font.pixelSize: Theme.callout
                color: Theme.colors.secondary
            }
        }
        AskAINotices {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: 680
            screen: welcome.screen
        }
        AskAIComposer {
            objectName: "welcomeComposer"
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: 680
            screen: welcome.screen
            active: welcome.visible
        }
        AskAIFlowLayout {
            objectName: "suggestions"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 14
            Layout.fillWidth: true
            Layout.maximumWidth: 680
            spacing: 8
            lineSpacing: 8
            centered: true
            Repeater {
                id: chips
                objectName: "suggestionChips"
                model: welcome.screen.suggestions()
                delegate: RowButton {
                    id: chip
                    required property var modelData
                    required property int index
                    objectName: "suggestion" + index
                    cornerRadius: 15
                    text: modelData.text
                    Accessible.name: text
                    onClicked: welcome.screen.useSuggestion(index)
                    LinkPointer {}
                    contentItem: Rectangle {
                        implicitWidth: chipRow.implicitWidth + 24
                        implicitHeight: 30
                        radius: 15
                        color: Theme.colors.card
                        border.width: 1
                        border.color: Theme.colors.inkAt(0.1)
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 6
                            Symbol {
                                name: chip.modelData.symbol
                                size: 12.5
                                color: Theme.colors.primary
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            PlainText {
                                text: chip.text
                                font.pixelSize: 13
                                color: Theme.colors.primary
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
            }
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: 20 }

        PlainText {
            visible: !welcome.screen.compact
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: welcome.screen.texts.disclaimer
            font.pixelSize: Theme.caption
            color: Theme.colors.tertiary
        }
    }
}
