import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Study

// The study sheet of a quiz or flashcards craft: the header with the craft's
// kind, the note's title, regenerate, delete and close, over the loading
// spinner, the quiz or flashcard screens, or the unavailable panel. Give it a
// StudyCraftSheetModel and open() it; it loads when opened and closes on
// the model's dismissRequested (Escape and the close button too).
Sheet {
    id: sheet

    required property StudyCraftSheetModel model
    readonly property var t: model.texts

    objectName: "studyCraftSheet"
    padding: 0
    width: Math.max(Math.min(980, parent ? parent.width - 40 : 980), Math.min(860, parent ? parent.width : 860))
    height: Math.max(Math.min(700, parent ? parent.height - 40 : 700), Math.min(600, parent ? parent.height : 600))

    onOpened: model.start()
    onClosed: model.close()

    Connections {
        target: sheet.model
        function onDismissRequested() { sheet.close() }
    }

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 20
            spacing: 10
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                PlainText {
                    objectName: "studySheetTitle"
                    text: sheet.model.title
                    font.pixelSize: Theme.title2
                    font.weight: Font.DemiBold
                    color: Theme.colors.primary
                }
                PlainText {
                    objectName: "studySheetNoteTitle"
                    Layout.fillWidth: true
                    visible: sheet.model.showsNoteTitle
                    text: sheet.model.noteTitle
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Theme.callout
                    color: Theme.colors.secondary
                }
            }
            IconButton {
                objectName: "studyRegenerateButton"
                symbol: "arrow.clockwise"
                text: sheet.t.regenerate
                onClicked: sheet.model.regenerate()
            }
            IconButton {
                objectName: "studyDeleteButton"
                symbol: "trash"
                text: sheet.t.delete
                foreground: Theme.colors.destructive
                onClicked: sheet.model.remove()
            }
            Rectangle {
                implicitWidth: 1
                implicitHeight: 18
                color: Theme.colors.separator
            }
            IconButton {
                objectName: "studyCloseButton"
                symbol: "xmark"
                size: 28
                Accessible.name: sheet.t.cancel
                ToolTip.visible: hovered
                ToolTip.text: sheet.t.cancel
                ToolTip.delay: 600
                onClicked: sheet.model.close()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.colors.separator
        }
        Loader {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: sheet.model.state === "quiz" ? quizContent
                           : sheet.model.state === "flashcards" ? flashcardsContent
                           : sheet.model.state === "unavailable" ? unavailableContent : loadingContent
        }
    }

    Component {
        id: loadingContent
        Item {
            Spinner {
                objectName: "studyLoadingSpinner"
                anchors.centerIn: parent
                size: 32
            }
        }
    }
    Component {
        id: quizContent
        QuizView { model: sheet.model.quiz }
    }
    Component {
        id: flashcardsContent
        FlashcardsView { model: sheet.model.flashcards }
    }
    Component {
        id: unavailableContent
        Item {
            ColumnLayout {
                objectName: "studyUnavailable"
                anchors.centerIn: parent
                width: Math.min(420, parent.width - 80)
                spacing: 10
                Symbol {
                    Layout.alignment: Qt.AlignHCenter
                    name: "exclamationmark.triangle"
                    size: 28
                    color: Theme.colors.secondary
                }
                PlainText {
                    Layout.fillWidth: true
                    text: sheet.t.unavailableTitle
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: Theme.title3
                    font.weight: Font.DemiBold
                    color: Theme.colors.primary
                }
                PlainText {
                    Layout.fillWidth: true
                    text: sheet.t.unavailableMessage
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: Theme.body
                    color: Theme.colors.secondary
                }
            }
        }
    }
}
