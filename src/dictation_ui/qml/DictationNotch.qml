import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.DictationUi

// The notch card: a black shape hanging from the top centre of the screen,
// with the live row, the transcribing shimmer, the result, the detail card,
// prompt cards or another feature's row, and a glow around it. The window is
// 44 larger than the shape to the left, right and bottom for the glow.
Item {
    id: notch

    required property DictationOverlayModel model
    property QtObject floating: null
    readonly property color white: Theme.darkColors.primary
    readonly property color dim: Theme.darkColors.secondary

    objectName: "dictationNotch"

    Item {
        id: body
        objectName: "notchBody"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: notch.model.notchShape.width
        height: notch.model.notchShape.height
        opacity: notch.model.notchVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        Behavior on width { NumberAnimation { duration: notch.model.reduceMotion ? 0 : 220; easing.type: Easing.OutCubic } }
        Behavior on height { NumberAnimation { duration: notch.model.reduceMotion ? 0 : 220; easing.type: Easing.OutCubic } }

        Accessible.role: Accessible.Grouping
        Accessible.name: notch.model.accessibleName

        // The glow shines around the outline; it breathes while waiting.
        SoftShadow {
            id: glow
            objectName: "notchGlow"
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            radius: notch.model.notchRadius
            blur: 28
            color: notch.model.glowColor
            visible: notch.model.glowing
            opacity: 1
            SequentialAnimation on opacity {
                running: notch.model.glowBreathes && !notch.model.reduceMotion && glow.visible
                loops: Animation.Infinite
                NumberAnimation { to: 0.3; duration: 1100; easing.type: Easing.InOutSine }
                NumberAnimation { to: 1; duration: 1100; easing.type: Easing.InOutSine }
            }
        }
        NotchShape {
            objectName: "notchShape"
            anchors.fill: parent
            shoulder: 6
            radius: notch.model.notchRadius
            color: notch.model.notchFill
        }

        Item {
            id: content
            anchors.fill: parent
            anchors.topMargin: notch.model.housingHeight
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            clip: true

            // Prompt cards and another feature's row fill the area themselves.
            PromptCardLoader {
                objectName: "notchForeign"
                anchors.fill: parent
                active: notch.model.notchContent === DictationOverlayModel.NotchPrompt
                        || notch.model.notchContent === DictationOverlayModel.Activity
                view: active ? notch.model.notchView : undefined
                hovering: notch.model.hovering
            }

            // Idle, pointer over the notch: how to dictate.
            RowLayout {
                objectName: "notchIdleHint"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                height: 34
                spacing: 8
                visible: notch.model.notchContent === DictationOverlayModel.IdleHint
                Rectangle {
                    objectName: "notchKeycap"
                    visible: notch.model.keycap !== ""
                    Layout.preferredWidth: keycapText.implicitWidth + 12
                    Layout.preferredHeight: 20
                    radius: 5
                    color: Theme.darkColors.quaternary
                    border.color: Theme.darkColors.separator
                    PlainText {
                        id: keycapText
                        anchors.centerIn: parent
                        text: notch.model.keycap
                        color: notch.white
                        font.pixelSize: 11
                        font.weight: Font.Medium
                    }
                }
                PlainText {
                    text: notch.model.keycap !== "" ? notch.model.holdToDictate : notch.model.idleHint
                    color: notch.dim
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
            }

            // Recording, transcribing and pasted: the phase row.
            RowLayout {
                objectName: "notchPhaseRow"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                height: 40
                spacing: 12
                visible: notch.model.notchContent === DictationOverlayModel.Live
                         || notch.model.notchContent === DictationOverlayModel.Processing
                         || notch.model.notchContent === DictationOverlayModel.Result

                Rectangle {
                    objectName: "notchPulse"
                    visible: notch.model.live
                    Layout.preferredWidth: 8
                    Layout.preferredHeight: 8
                    radius: 4
                    color: notch.model.notchInkColor
                    SequentialAnimation on opacity {
                        running: notch.model.live && !notch.model.reduceMotion
                        loops: Animation.Infinite
                        NumberAnimation { to: 0.35; duration: 600 }
                        NumberAnimation { to: 1; duration: 600 }
                    }
                }
                InkLine {
                    objectName: "notchLevelLine"
                    Layout.preferredWidth: notch.model.notchInkSize.width
                    Layout.preferredHeight: notch.model.notchInkSize.height
                    levels: notch.model.live ? notch.model.levels : []
                    mode: notch.model.inkMode
                    color: notch.model.notchInkColor
                    lineWidth: 2
                    reduceMotion: notch.model.reduceMotion
                    Accessible.role: Accessible.Indicator
                    Accessible.name: notch.model.lineLabel
                }
                ShimmerText {
                    objectName: "notchTranscribing"
                    visible: notch.model.notchContent === DictationOverlayModel.Processing
                    text: notch.model.transcribing
                    color: notch.white
                    reduceMotion: notch.model.reduceMotion
                }
                PlainText {
                    objectName: "notchPasted"
                    visible: notch.model.notchContent === DictationOverlayModel.Result
                    text: notch.model.headline
                    color: notch.white
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
                Item { Layout.fillWidth: true; visible: notch.model.notchContent !== DictationOverlayModel.Result }
                PlainText {
                    objectName: "notchElapsed"
                    visible: notch.model.live && !notch.model.hovering
                    text: notch.model.elapsedText
                    color: notch.model.elapsedWarning ? notch.model.warning : notch.white
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
                PillIconButton {
                    objectName: "notchCancel"
                    visible: notch.model.live && notch.model.hovering
                    symbol: "xmark"
                    size: 28
                    help: notch.model.discardHelp
                    colors: Theme.darkColors
                    foreground: notch.white
                    onClicked: notch.model.cancel()
                }
            }

            // Failure, unpasted result or a result stopped at the limit.
            RowLayout {
                objectName: "notchCard"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                anchors.topMargin: 12
                spacing: 12
                visible: notch.model.notchContent === DictationOverlayModel.Card

                Symbol {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 16
                    name: notch.model.cardSymbol
                    size: 13
                    color: notch.model.cardColor
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    PlainText {
                        objectName: "notchHeadline"
                        Layout.fillWidth: true
                        text: notch.model.headline
                        color: notch.white
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.weight: Font.Medium
                    }
                    PlainText {
                        objectName: "notchMessage"
                        Layout.fillWidth: true
                        text: notch.model.message
                        color: notch.dim
                        wrapMode: Text.Wrap
                        maximumLineCount: 4
                        elide: Text.ElideRight
                        font.pixelSize: 12
                    }
                    RowLayout {
                        Layout.topMargin: 12
                        spacing: 8
                        PushButton {
                            objectName: "notchPrimary"
                            prominent: true
                            colors: Theme.darkColors
                            visible: notch.model.cardPrimaryText !== ""
                            text: notch.model.cardPrimaryText
                            onClicked: notch.model.cardPrimary()
                        }
                        PushButton {
                            objectName: "notchSecondary"
                            colors: Theme.darkColors
                            text: notch.model.cardSecondaryText
                            onClicked: notch.model.cardSecondary()
                        }
                    }
                }
            }
        }
    }
}
