import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.DictationUi

// The floating dictation pill: a faint line while idle (the hint on hover), the
// live level line while recording, the busy line while transcribing, a check
// or a message row with its buttons for the outcome, and prompt cards.
Item {
    id: pill

    required property DictationOverlayModel model
    // The floating window: its drag starts a system move.
    property QtObject floating: null
    readonly property ThemeColors colors: Theme.colors

    objectName: "dictationPill"

    FloatingGlass {
        id: capsule
        objectName: "pillCapsule"
        anchors.fill: parent
        anchors.margins: pill.model.pillPadding
        radius: pill.model.pillRadius
        colors: pill.colors

        Accessible.role: Accessible.Grouping
        Accessible.name: pill.model.accessibleName
        Accessible.description: pill.model.statusText

        // Idle: the faint line, and the hint while the pointer is over the pill.
        RowLayout {
            objectName: "pillIdleRow"
            anchors.centerIn: parent
            spacing: 6
            visible: pill.model.pillContent === DictationOverlayModel.Idle

            InkLine {
                objectName: "pillIdleLine"
                Layout.preferredWidth: 16
                Layout.preferredHeight: 8
                mode: InkLine.Idle
                color: pill.model.accent
                lineWidth: 1.8
                reduceMotion: pill.model.reduceMotion
            }
            PlainText {
                objectName: "pillIdleHint"
                visible: pill.model.showsHint
                text: pill.model.idleHint
                color: pill.colors.secondary
                font.pixelSize: 11
                font.weight: Font.Medium
            }
        }

        // The idle pill is dragged by its whole surface.
        PillDragArea {
            objectName: "pillIdleDrag"
            anchors.fill: parent
            visible: pill.model.pillContent === DictationOverlayModel.Idle
            floating: pill.floating
            help: pill.model.dragHelp
        }

        // Recording, transcribing and a pasted result: the level line.
        RowLayout {
            objectName: "pillLevelRow"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: pill.model.levelTrailing
            spacing: 0
            visible: pill.model.pillContent === DictationOverlayModel.Level

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                InkLine {
                    objectName: "pillLevelLine"
                    anchors.centerIn: parent
                    width: pill.model.pillInkSize.width
                    height: pill.model.pillInkSize.height
                    levels: pill.model.live ? pill.model.levels : []
                    mode: pill.model.inkMode
                    color: pill.model.accent
                    lineWidth: 1.8
                    reduceMotion: pill.model.reduceMotion
                    Accessible.role: Accessible.Indicator
                    Accessible.name: pill.model.lineLabel
                }
                PillDragArea { anchors.fill: parent; floating: pill.floating; help: pill.model.dragHelp }
            }
            PlainText {
                objectName: "pillElapsed"
                visible: pill.model.showsElapsed
                Layout.leftMargin: 8
                Layout.preferredWidth: 30
                text: pill.model.elapsedText
                font.pixelSize: 11
                font.weight: Font.Medium
                color: pill.model.elapsedWarning ? pill.model.warning : pill.colors.secondary
            }
            PillIconButton {
                objectName: "pillCancel"
                visible: pill.model.showsElapsed
                Layout.leftMargin: 2
                symbol: "xmark"
                help: pill.model.discardHelp
                foreground: pill.colors.secondary
                onClicked: pill.model.cancel()
            }
        }

        // Outcome with text: failure, unpasted result, result stopped at the limit.
        RowLayout {
            objectName: "pillMessageRow"
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 4
            spacing: 6
            visible: pill.model.pillContent === DictationOverlayModel.Message

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                RowLayout {
                    anchors.fill: parent
                    spacing: 8
                    Symbol {
                        objectName: "pillMessageIcon"
                        Layout.preferredWidth: 14
                        name: pill.model.messageSymbol
                        size: 11
                        color: pill.model.messageColor
                    }
                    PlainText {
                        objectName: "pillMessage"
                        Layout.fillWidth: true
                        text: pill.model.message
                        wrapMode: Text.Wrap
                        maximumLineCount: 4
                        elide: Text.ElideRight
                        color: pill.colors.primary
                        font.pixelSize: 11
                        font.weight: Font.Medium
                    }
                }
                PillDragArea { anchors.fill: parent; floating: pill.floating; help: pill.model.dragHelp }
            }
            PillIconButton {
                objectName: "pillCopy"
                visible: pill.model.showsCopy
                symbol: "doc.on.doc"
                help: pill.model.copyHelp
                foreground: pill.colors.primary
                onClicked: pill.model.copy()
            }
            PillIconButton {
                objectName: "pillRetry"
                visible: pill.model.showsRetry
                symbol: "arrow.clockwise"
                help: pill.model.retryHelp
                foreground: pill.colors.primary
                onClicked: pill.model.retry()
            }
            PillIconButton {
                objectName: "pillClose"
                symbol: "xmark"
                help: pill.model.closeHelp
                foreground: pill.colors.primary
                onClicked: pill.model.cancel()
            }
        }

        // A prompt card another feature placed in the pill.
        PromptCardLoader {
            objectName: "pillPrompt"
            anchors.fill: parent
            active: pill.model.pillContent === DictationOverlayModel.Prompt
            view: active ? pill.model.promptView : undefined
            opacity: active ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: pill.model.reduceMotion ? 0 : 200 } }
        }
    }
}
