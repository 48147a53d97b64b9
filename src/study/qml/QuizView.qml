import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Study

// The quiz: its intro, the two panes of answering and reviewing (question
// list, question with options, navigation), and the score.
Item {
    id: view

    required property QuizScreenModel model
    readonly property var t: model.texts
    readonly property bool dark: Theme.dark

    objectName: "quizView"

    Loader {
        anchors.fill: parent
        sourceComponent: view.model.face === "intro" ? introFace
                       : view.model.face === "result" ? resultFace : questionsFace
    }

    Component {
        id: introFace
        StudyIntro {
            objectName: "quizIntro"
            icon: "checklist"
            title: view.t.introTitle
            subtitle: view.model.introSubtitle
            rows: view.model.introRows
            action: view.t.start
            onStart: view.model.start()
        }
    }

    Component {
        id: questionsFace
        RowLayout {
            spacing: 0

            Shortcut {
                sequence: "Left"
                enabled: view.model.canGoBack
                onActivated: view.model.previous()
            }
            Shortcut {
                sequence: "Right"
                enabled: view.model.canGoOn
                onActivated: view.model.next()
            }

            // The question list.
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
                            objectName: "quizListTitle"
                            text: view.model.listTitle
                            font.pixelSize: Theme.headline
                            font.weight: Font.DemiBold
                            color: Theme.colors.primary
                        }
                        ProgressBar {
                            objectName: "quizProgressBar"
                            Layout.fillWidth: true
                            visible: view.model.showsListProgress
                            value: view.model.progress
                            contentItem: Item {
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
                            background: Item {}
                        }
                        PlainText {
                            visible: view.model.showsListProgress
                            text: view.model.listProgressText
                            font.pixelSize: Theme.caption
                            color: Theme.colors.secondary
                        }
                    }
                    ListView {
                        id: questionList
                        objectName: "quizQuestionList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        leftMargin: 8
                        rightMargin: 8
                        bottomMargin: 12
                        spacing: 2
                        clip: true
                        model: view.model.questionRows
                        boundsBehavior: Flickable.StopAtBounds
                        currentIndex: view.model.currentIndex
                        onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Center)
                        delegate: AbstractButton {
                            id: questionRow
                            required property int index
                            required property string numberText
                            required property string questionText
                            required property string markSymbol
                            required property int markTone
                            required property bool isCurrent

                            objectName: "quizQuestionRow_" + index
                            width: ListView.view.width - 16
                            padding: 0
                            Accessible.name: numberText + " " + questionText
                            Accessible.onPressAction: if (questionRow.enabled) questionRow.clicked()
                            onClicked: view.model.jump(index)
                            background: Rectangle {
                                radius: 8
                                color: questionRow.isCurrent ? StudyPalette.colorAt(StudyPalette.Accent, view.dark, 0.14)
                                                             : (questionRow.hovered ? Theme.colors.inkAt(0.04) : "transparent")
                            }
                            contentItem: RowLayout {
                                spacing: 10
                                Symbol {
                                    Layout.leftMargin: 10
                                    Layout.topMargin: 8
                                    Layout.preferredWidth: 18
                                    Layout.alignment: Qt.AlignTop
                                    name: questionRow.markSymbol
                                    color: StudyPalette.color(questionRow.markTone, view.dark)
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 8
                                    Layout.bottomMargin: 8
                                    Layout.rightMargin: 10
                                    spacing: 2
                                    PlainText {
                                        text: questionRow.numberText
                                        font.pixelSize: Theme.caption
                                        color: Theme.colors.secondary
                                    }
                                    PlainText {
                                        Layout.fillWidth: true
                                        text: questionRow.questionText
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
            }
            Rectangle {
                Layout.fillHeight: true
                implicitWidth: 1
                color: Theme.colors.separator
            }

            // The question pane.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0
                ScrollView {
                    id: questionScroll
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    contentWidth: availableWidth
                    clip: true
                    ColumnLayout {
                        visible: view.model.hasQuestion
                        x: Math.max(32, (questionScroll.availableWidth - width) / 2)
                        width: Math.min(680, questionScroll.availableWidth - 64)
                        spacing: 18
                        Item { Layout.preferredHeight: 14 }
                        PlainText {
                            objectName: "quizPosition"
                            text: view.model.positionText
                            font.pixelSize: Theme.caption
                            font.weight: Font.DemiBold
                            color: StudyPalette.color(StudyPalette.Accent, view.dark)
                        }
                        TextEdit {
                            objectName: "quizQuestionText"
                            Layout.fillWidth: true
                            text: view.model.questionText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.title2
                            font.weight: Font.DemiBold
                            color: Theme.colors.primary
                            selectionColor: Theme.colors.accentAt(0.3)
                        }
                        Repeater {
                            model: view.model.options
                            delegate: AbstractButton {
                                id: option
                                required property int index
                                required property var modelData
                                readonly property bool coloured: modelData.tone !== StudyPalette.None

                                objectName: "quizOption_" + index
                                Layout.fillWidth: true
                                padding: 14
                                opacity: modelData.dimmed ? 0.6 : 1
                                hoverEnabled: true
                                Accessible.name: modelData.letter + " " + modelData.text
                                Accessible.onPressAction: if (option.enabled) option.clicked()
                                ToolTip.visible: hovered && modelData.tooltip !== ""
                                ToolTip.text: modelData.tooltip
                                ToolTip.delay: 600
                                onClicked: view.model.select(modelData.id)

                                Shortcut {
                                    sequence: option.modelData.shortcut
                                    enabled: option.modelData.shortcut !== ""
                                    onActivated: view.model.select(option.modelData.id)
                                }
                                background: Rectangle {
                                    radius: 12
                                    color: option.coloured ? StudyPalette.colorAt(option.modelData.tone, view.dark, 0.1)
                                                           : (option.hovered ? Theme.colors.inkAt(0.03) : "transparent")
                                    border.width: option.coloured ? 1.5 : 1
                                    border.color: option.coloured ? StudyPalette.color(option.modelData.tone, view.dark)
                                                                  : Theme.colors.inkAt(0.1)
                                }
                                contentItem: RowLayout {
                                    spacing: 14
                                    Rectangle {
                                        implicitWidth: 30
                                        implicitHeight: 30
                                        radius: 15
                                        color: option.coloured ? StudyPalette.color(option.modelData.tone, view.dark)
                                                               : Theme.colors.inkAt(0.08)
                                        PlainText {
                                            anchors.centerIn: parent
                                            text: option.modelData.letter
                                            font.pixelSize: Theme.callout
                                            font.weight: Font.DemiBold
                                            color: option.coloured ? "white" : Theme.colors.primary
                                        }
                                    }
                                    PlainText {
                                        Layout.fillWidth: true
                                        text: option.modelData.text
                                        wrapMode: Text.Wrap
                                        font.pixelSize: Theme.body
                                        color: Theme.colors.primary
                                    }
                                    Symbol {
                                        visible: option.modelData.markSymbol !== ""
                                        name: option.modelData.markSymbol
                                        font.weight: Font.Bold
                                        color: StudyPalette.color(option.modelData.markTone, view.dark)
                                    }
                                }
                            }
                        }
                        Rectangle {
                            objectName: "quizExplanation"
                            visible: view.model.showsExplanation
                            Layout.fillWidth: true
                            implicitHeight: explanationColumn.implicitHeight + 28
                            radius: 10
                            color: Theme.colors.inkAt(0.035)
                            ColumnLayout {
                                id: explanationColumn
                                x: 14
                                y: 14
                                width: parent.width - 28
                                spacing: 6
                                RowLayout {
                                    spacing: 6
                                    Symbol {
                                        name: "lightbulb"
                                        size: Theme.callout
                                        color: Theme.colors.primary
                                    }
                                    PlainText {
                                        text: view.t.explanation
                                        font.pixelSize: Theme.callout
                                        font.weight: Font.DemiBold
                                        color: Theme.colors.primary
                                    }
                                }
                                TextEdit {
                                    Layout.fillWidth: true
                                    text: view.model.explanationText
                                    readOnly: true
                                    selectByMouse: true
                                    wrapMode: Text.Wrap
                                    font.pixelSize: Theme.callout
                                    color: Theme.colors.secondary
                                }
                            }
                        }
                        Item { Layout.preferredHeight: 14 }
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Theme.colors.separator
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.topMargin: 14
                    Layout.bottomMargin: 14
                    IconButton {
                        objectName: "quizPreviousButton"
                        symbol: "chevron.left"
                        text: view.t.previous
                        enabled: view.model.canGoBack
                        opacity: enabled ? 1 : 0.4
                        onClicked: view.model.previous()
                    }
                    Item { Layout.fillWidth: true }
                    PushButton {
                        objectName: "quizReviewDoneButton"
                        visible: view.model.showsDone
                        text: view.t.done
                        Accessible.name: text
                        onClicked: view.model.done()
                    }
                    PushButton {
                        objectName: "quizNextButton"
                        prominent: true
                        text: view.model.nextText
                        Accessible.name: text
                        enabled: view.model.canGoOn
                        onClicked: view.model.next()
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
                onActivated: view.model.reviewAnswers()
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
                        objectName: "quizBadge"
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
                        objectName: "quizScore"
                        Layout.alignment: Qt.AlignHCenter
                        text: view.model.scoreText
                        font.pixelSize: 48
                        font.weight: Font.Bold
                        color: StudyPalette.gradientStartColor(view.dark)
                    }
                    PlainText {
                        Layout.alignment: Qt.AlignHCenter
                        text: view.model.correctOutOfText
                        font.pixelSize: Theme.body
                        color: Theme.colors.secondary
                    }
                    PlainText {
                        objectName: "quizResultTitle"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 10
                        text: view.model.resultTitle
                        font.pixelSize: Theme.title
                        font.weight: Font.Bold
                        color: Theme.colors.primary
                    }
                    PlainText {
                        Layout.alignment: Qt.AlignHCenter
                        text: view.model.resultSubtitle
                        font.pixelSize: Theme.headline
                        font.weight: Font.DemiBold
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
                            objectName: "quizDoneButton"
                            text: view.t.done
                            Accessible.name: text
                            onClicked: view.model.done()
                        }
                        IconButton {
                            objectName: "quizTryAgainButton"
                            symbol: "arrow.counterclockwise"
                            text: view.t.tryAgain
                            onClicked: view.model.tryAgain()
                        }
                        PushButton {
                            objectName: "quizReviewAnswersButton"
                            prominent: true
                            text: view.t.reviewAnswers
                            Accessible.name: text
                            onClicked: view.model.reviewAnswers()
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
