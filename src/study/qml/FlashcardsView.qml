import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Study

// The flashcards: the intro, the study face (card list, flip card, the two
// mark buttons) and the result of a pass.
Item {
    id: view

    required property FlashcardsScreenModel model
    readonly property var t: model.texts
    readonly property bool dark: Theme.dark

    objectName: "flashcardsView"

    Loader {
        anchors.fill: parent
        sourceComponent: view.model.face === "intro" ? introFace
                       : view.model.face === "result" ? resultFace : studyFace
    }

    Component {
        id: introFace
        StudyIntro {
            objectName: "flashcardIntro"
            icon: "rectangle.on.rectangle.angled"
            title: view.t.introTitle
            subtitle: view.model.introSubtitle
            rows: view.model.introRows
            action: view.t.start
            onStart: view.model.start()
        }
    }

    Component {
        id: studyFace
        RowLayout {
            spacing: 0

            Shortcut {
                sequence: "Left"
                onActivated: view.model.markForReview()
            }
            Shortcut {
                sequence: "Right"
                onActivated: view.model.markKnown()
            }

            // The card list.
            Rectangle {
                Layout.preferredWidth: 250
                Layout.fillHeight: true
                color: Theme.colors.inkAt(0.025)
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.margins: 16
                        spacing: 8
                        PlainText {
                            text: view.t.overviewTitle
                            font.pixelSize: Theme.headline
                            font.weight: Font.DemiBold
                            color: Theme.colors.primary
                        }
                        Item {
                            objectName: "flashcardProgressBar"
                            Layout.fillWidth: true
                            implicitHeight: 4
                            Rectangle {
                                width: parent.width
                                height: 4
                                radius: 2
                                color: Theme.colors.inkAt(0.1)
                            }
                            Rectangle {
                                width: parent.width * view.model.progress
                                height: 4
                                radius: 2
                                color: StudyPalette.color(StudyPalette.Accent, view.dark)
                            }
                        }
                        PlainText {
                            text: view.model.cardsLeftText
                            font.pixelSize: Theme.caption
                            color: Theme.colors.secondary
                        }
                    }
                    ListView {
                        id: cardList
                        objectName: "flashcardList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        leftMargin: 8
                        rightMargin: 8
                        bottomMargin: 12
                        spacing: 2
                        clip: true
                        model: view.model.cardRows
                        boundsBehavior: Flickable.StopAtBounds
                        currentIndex: view.model.position
                        onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Center)
                        delegate: AbstractButton {
                            id: cardRow
                            required property int index
                            required property string frontText
                            required property string statusSymbol
                            required property int statusTone
                            required property bool isCurrent

                            objectName: "flashcardRow_" + index
                            width: ListView.view.width - 16
                            padding: 0
                            hoverEnabled: true
                            Accessible.name: frontText
                            Accessible.onPressAction: if (cardRow.enabled) cardRow.clicked()
                            onClicked: view.model.jump(index)
                            background: Rectangle {
                                radius: 8
                                color: cardRow.isCurrent ? StudyPalette.colorAt(StudyPalette.Accent, view.dark, 0.14)
                                                         : (cardRow.hovered ? Theme.colors.inkAt(0.04) : "transparent")
                            }
                            contentItem: RowLayout {
                                spacing: 10
                                Symbol {
                                    Layout.leftMargin: 10
                                    Layout.topMargin: 8
                                    Layout.preferredWidth: 18
                                    Layout.alignment: Qt.AlignTop
                                    name: cardRow.statusSymbol
                                    color: StudyPalette.color(cardRow.statusTone, view.dark)
                                }
                                PlainText {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 8
                                    Layout.bottomMargin: 8
                                    Layout.rightMargin: 10
                                    text: cardRow.frontText
                                    maximumLineCount: 2
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                    font.pixelSize: Theme.callout
                                    color: Theme.colors.primary
                                }
                            }
                        }
                    }
                }
            }
            Rectangle {
                Layout.fillHeight: true
                implicitWidth: 1
                color: Theme.colors.separator
            }

            // The study column.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 32
                spacing: 22
                RowLayout {
                    Layout.fillWidth: true
                    PlainText {
                        objectName: "flashcardNumber"
                        text: view.model.cardNumberText
                        font.pixelSize: Theme.headline
                        font.weight: Font.DemiBold
                        color: Theme.colors.primary
                    }
                    Item { Layout.fillWidth: true }
                    PlainText {
                        objectName: "flashcardCardsLeft"
                        text: view.model.cardsLeftText
                        font.pixelSize: Theme.body
                        color: Theme.colors.secondary
                    }
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    // A new position brings a new card, front up, without turning back.
                    Repeater {
                        model: view.model.hasCard ? [view.model.position] : []
                        delegate: FlashcardFace {
                            objectName: "flashcardFace"
                            anchors.centerIn: parent
                            width: Math.min(620, parent.width)
                            height: Math.min(380, parent.height)
                            front: view.model.front
                            back: view.model.back
                            flipped: view.model.isFlipped
                            frontHint: view.t.clickToReveal
                            backHint: view.t.answer
                            onFlipRequested: view.model.flip()
                        }
                    }
                }
                ColumnLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 10
                    PlainText {
                        Layout.alignment: Qt.AlignHCenter
                        text: view.t.getItRight
                        font.pixelSize: Theme.callout
                        color: Theme.colors.secondary
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 14
                        Repeater {
                            model: [
                                { name: "flashcardReviewButton", text: view.t.review, symbol: "hand.thumbsdown.fill",
                                  tone: StudyPalette.Amber, help: "←", known: false },
                                { name: "flashcardKnownButton", text: view.t.known, symbol: "hand.thumbsup.fill",
                                  tone: StudyPalette.Green, help: "→", known: true }
                            ]
                            delegate: AbstractButton {
                                id: markButton
                                required property var modelData
                                objectName: modelData.name
                                implicitWidth: Math.max(150, markRow.implicitWidth + 32)
                                implicitHeight: markRow.implicitHeight + 16
                                hoverEnabled: true
                                Accessible.name: modelData.text
                                Accessible.onPressAction: if (markButton.enabled) markButton.clicked()
                                ToolTip.visible: hovered
                                ToolTip.text: modelData.help
                                ToolTip.delay: 600
                                onClicked: modelData.known ? view.model.markKnown() : view.model.markForReview()
                                background: Rectangle {
                                    radius: 8
                                    color: StudyPalette.color(markButton.modelData.tone, view.dark)
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: parent.radius
                                        color: Theme.colors.blackAt(markButton.pressed ? 0.15 : (markButton.hovered ? 0.06 : 0))
                                    }
                                }
                                contentItem: Item {
                                    RowLayout {
                                        id: markRow
                                        anchors.centerIn: parent
                                        spacing: 6
                                        Symbol {
                                            name: markButton.modelData.symbol
                                            color: "white"
                                        }
                                        PlainText {
                                            text: markButton.modelData.text
                                            font.pixelSize: Theme.body
                                            font.weight: Font.DemiBold
                                            color: "white"
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: resultFace
        Item {
            Shortcut {
                sequences: ["Return", "Enter"]
                enabled: view.model.showsReviewMissed
                onActivated: view.model.reviewMissed()
            }
            ScrollView {
                id: resultScroll
                anchors.fill: parent
                contentWidth: availableWidth
                clip: true
                ColumnLayout {
                    width: resultScroll.availableWidth
                    spacing: 10
                    Item { Layout.preferredHeight: 30 }
                    StudyGradient {
                        objectName: "flashcardBadge"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.bottomMargin: 6
                        implicitWidth: 96
                        implicitHeight: 96
                        radius: 48
                        Symbol {
                            anchors.centerIn: parent
                            name: view.model.badgeSymbol
                            size: 32
                            font.weight: Font.Bold
                            color: "white"
                        }
                    }
                    PlainText {
                        objectName: "flashcardResultTitle"
                        Layout.alignment: Qt.AlignHCenter
                        text: view.model.resultTitle
                        font.pixelSize: Theme.title
                        font.weight: Font.Bold
                        color: Theme.colors.primary
                    }
                    PlainText {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.maximumWidth: 460
                        text: view.model.resultMessage
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: Theme.body
                        color: Theme.colors.secondary
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 14
                        Layout.fillWidth: false
                        Layout.preferredWidth: Math.min(460, resultScroll.availableWidth - 80)
                        spacing: 12
                        Repeater {
                            model: view.model.stats
                            delegate: StudyStat {
                                required property var modelData
                                count: modelData.count
                                label: modelData.label
                                icon: modelData.icon
                                tint: StudyPalette.color(modelData.tone, view.dark)
                            }
                        }
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 18
                        spacing: 10
                        PushButton {
                            objectName: "flashcardDoneButton"
                            text: view.t.done
                            Accessible.name: text
                            onClicked: view.model.done()
                        }
                        IconButton {
                            objectName: "flashcardRestudyAllButton"
                            symbol: "arrow.counterclockwise"
                            text: view.t.restudyAll
                            onClicked: view.model.restudyAll()
                        }
                        PushButton {
                            objectName: "flashcardReviewMissedButton"
                            visible: view.model.showsReviewMissed
                            prominent: true
                            text: view.model.reviewMissedText
                            Accessible.name: text
                            onClicked: view.model.reviewMissed()
                        }
                    }
                    Item { Layout.preferredHeight: 30 }
                }
            }
            Loader {
                anchors.fill: parent
                active: view.model.showsConfetti
                sourceComponent: ConfettiView {}
            }
        }
    }
}
