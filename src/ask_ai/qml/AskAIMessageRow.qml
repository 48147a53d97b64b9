import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.AskAI

// One message of the thread: the user's bubble (with "Try sending again"
// when it failed) or an answer with its sources, copy and rating buttons.
// Only the part the message's role needs is made (so not ComponentBehavior:
// Bound, which Qt 6.4 refuses in a Loader).
Item {
    id: row

    required property AskAIScreenModel screen
    required property int index
    required property bool isAssistant
    required property string text
    required property var parts
    required property bool showsRetry
    required property bool retryEnabled
    required property var sources
    required property string sourcesLabel
    required property string copySymbol
    required property string copyTip
    required property string upSymbol
    required property string downSymbol

    objectName: "messageRow" + index
    implicitHeight: part.implicitHeight

    Loader {
        id: part
        width: parent.width
        sourceComponent: row.isAssistant ? answerPart : questionPart
    }

    // The user's question.
    Component {
        id: questionPart
        Item {
            implicitHeight: question.implicitHeight
            Column {
                id: question
                anchors.right: parent.right
                width: parent.width - (row.screen.compact ? 40 : 120)
                spacing: 6

                Rectangle {
                    id: bubble
                    objectName: "userBubble"
                    anchors.right: parent.right
                    width: Math.min(parent.width, questionText.implicitWidth + 30)
                    height: questionText.implicitHeight + 20
                    color: "transparent"
                    // One faint shape: round corners, the one under the text less
                    // rounded. The faint ink (5%, 9% dark) is laid over the card the
                    // bubble sits on beforehand, so that the two parts can overlap
                    // without a layer.
                    readonly property color fill: Qt.tint(Theme.colors.card, Theme.colors.inkAt(Theme.dark ? 0.09 : 0.05))
                    Rectangle {
                        anchors.fill: parent
                        radius: 18
                        color: bubble.fill
                    }
                    Rectangle {
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        width: 18
                        height: 18
                        radius: 6
                        color: bubble.fill
                    }
                    TextEdit {
                        id: questionText
                        x: 15
                        y: 10
                        width: Math.min(implicitWidth, question.width - 30)
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        text: row.text
                        font.pixelSize: 14
                        color: Theme.colors.primary
                    }
                }
                // Made only for a question that failed to send.
                Loader {
                    active: row.showsRetry
                    visible: active
                    anchors.right: parent.right
                    sourceComponent: AbstractButton {
                        id: retryButton
                        objectName: "retryButton"
                        enabled: row.retryEnabled
                        hoverEnabled: true
                        Accessible.name: row.screen.texts.retry
                        Accessible.onPressAction: if (retryButton.enabled) retryButton.clicked()
                        onClicked: row.screen.retry(row.index)
                        opacity: enabled ? 1 : 0.4
                        contentItem: Row {
                            spacing: 4
                            Symbol {
                                name: "arrow.clockwise"
                                size: Theme.caption
                                color: Theme.colors.accent
                            }
                            PlainText {
                                text: row.screen.texts.retry
                                font.pixelSize: Theme.caption
                                font.underline: parent.parent.hovered
                                color: Theme.colors.accent
                            }
                        }
                        LinkPointer {}
                    }
                }
            }
        }
    }

    // An answer. Placed by its parts' heights, so that its height is known
    // as soon as it is made (a column would take it at the next layout pass,
    // after the list has placed the row and made the rows above it).
    Component {
        id: answerPart
        Item {
            id: answer
            readonly property real spacing: 12
            implicitHeight: actions.y + actions.height

            AskAIAnswer {
                id: answerText
                width: parent.width
                parts: row.parts
                onLinkActivated: (link) => row.screen.openLink(link)
            }

            // Made only for an answer that cites notes.
            Loader {
                id: sources
                y: answerText.height + answer.spacing
                active: row.sources.length > 0
                visible: active
                width: parent.width
                sourceComponent: sourcesRow
            }

            Row {
                id: actions
                objectName: "answerActions"
                y: (sources.active ? sources.y + sources.height : answerText.height) + answer.spacing
                x: -6
                spacing: 2
                LightIconButton {
                    objectName: "copyButton"
                    symbol: row.copySymbol
                    textSize: 12
                    foreground: Theme.colors.secondary
                    tip: row.copyTip
                    onClicked: row.screen.copy(row.index)
                }
                LightIconButton {
                    objectName: "helpfulButton"
                    symbol: row.upSymbol
                    textSize: 12
                    foreground: Theme.colors.secondary
                    tip: row.screen.texts.helpful
                    onClicked: row.screen.rate(row.index, true)
                }
                LightIconButton {
                    objectName: "unhelpfulButton"
                    symbol: row.downSymbol
                    textSize: 12
                    foreground: Theme.colors.secondary
                    tip: row.screen.texts.unhelpful
                    onClicked: row.screen.rate(row.index, false)
                }
            }
        }
    }

    // An answer's cited notes.
    Component {
        id: sourcesRow
        Flow {
            objectName: "sourcesRow"
            spacing: 7
            PlainText {
                height: 28
                verticalAlignment: Text.AlignVCenter
                text: row.sourcesLabel
                font.pixelSize: 12
                color: Theme.colors.secondary
            }
            Repeater {
                objectName: "sourceChips"
                model: row.sources
                delegate: AbstractButton {
                    id: chip
                    required property var modelData
                    required property int index
                    objectName: "sourceChip" + index
                    implicitHeight: 28
                    implicitWidth: chipRow.implicitWidth + 15
                    hoverEnabled: true
                    Accessible.name: modelData.title
                    Accessible.onPressAction: if (chip.enabled) chip.clicked()
                    ToolTip.visible: hovered
                    ToolTip.text: modelData.title
                    ToolTip.delay: 600
                    onClicked: row.screen.openSource(row.index, index)
                    LinkPointer {}
                    background: Rectangle {
                        radius: 8
                        color: Theme.colors.inkAt(chip.hovered ? 0.06 : 0.025)
                        border.width: 1
                        border.color: Theme.colors.inkAt(0.09)
                    }
                    contentItem: Item {
                        Row {
                            id: chipRow
                            x: 5
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 7
                            Rectangle {
                                width: 18
                                height: 18
                                radius: 5
                                color: Theme.colors.accentAt(Theme.dark ? 0.2 : 0.09)
                                Symbol {
                                    anchors.centerIn: parent
                                    name: chip.modelData.symbol
                                    size: 9.5
                                    font.weight: Font.DemiBold
                                    color: Theme.colors.accent
                                }
                            }
                            PlainText {
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, 260)
                                elide: Text.ElideRight
                                text: chip.modelData.title
                                font.pixelSize: 12
                                color: Theme.colors.primary
                            }
                            PlainText {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: text !== ""
                                text: chip.modelData.date
                                font.pixelSize: 12
                                color: Theme.colors.secondary
                            }
                        }
                    }
                }
            }
        }
    }
}
