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
    // Time-driven motion runs (pictures turn it off to pin a moment).
    property bool animated: true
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

        // The glow shines around the outline: it follows the microphone while
        // recording, flashes once for a result or a failure and breathes while
        // waiting.
        Item {
            id: glowLayer
            objectName: "notchGlow"
            anchors.fill: parent
            anchors.leftMargin: 6 - spread
            anchors.rightMargin: 6 - spread
            anchors.bottomMargin: -spread
            visible: notch.model.glowing
            readonly property bool level: notch.model.glowStyle === DictationOverlayModel.Level
            property real spread: level ? notch.model.glowSpread : 2.5
            Behavior on spread { enabled: !notch.model.reduceMotion; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
            opacity: level ? notch.model.glowOpacity
                           : notch.model.glowStyle === DictationOverlayModel.Flash ? flashOpacity : 1
            Behavior on opacity { enabled: !notch.model.reduceMotion; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

            SoftShadow {
                id: glow
                anchors.fill: parent
                radius: notch.model.notchRadius
                blur: glowLayer.level ? notch.model.glowBlur * 2 : 20
                Behavior on blur { enabled: !notch.model.reduceMotion; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
                color: notch.model.glowColor
                opacity: 1
                // Breathing: 0.6 and 1.0 in turn (steady with reduced motion).
                SequentialAnimation on opacity {
                    running: notch.model.glowStyle === DictationOverlayModel.Breathe && !notch.model.reduceMotion
                             && glowLayer.visible
                    loops: Animation.Infinite
                    onRunningChanged: if (!running) glow.opacity = 1
                    NumberAnimation { to: 0.6; duration: 1300; easing.type: Easing.InOutQuad }
                    NumberAnimation { to: 1; duration: 1300; easing.type: Easing.InOutQuad }
                }
            }

            // A flash shines at full strength, then fades from 1.7 s to 2.5 s;
            // each new flash key plays it once more.
            property string flashKey: notch.model.flashKey
            onFlashKeyChanged: flash.restart()
            SequentialAnimation {
                id: flash
                objectName: "notchFlash"
                running: false
                PropertyAction { target: glowLayer; property: "flashOpacity"; value: 1 }
                PauseAnimation { duration: 1700 }
                NumberAnimation { target: glowLayer; property: "flashOpacity"; to: 0; duration: 800; easing.type: Easing.OutQuad }
            }
            property real flashOpacity: 1
            Component.onCompleted: if (notch.animated) flash.restart()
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

                NotchPulseDot {
                    id: pulse
                    objectName: "notchPulse"
                    visible: notch.model.live
                    Layout.preferredWidth: 8
                    Layout.preferredHeight: 8
                    color: notch.model.notchInkColor
                    reduceMotion: notch.model.reduceMotion
                    // One pulse every 1.2 s.
                    NumberAnimation on seconds {
                        running: notch.model.live && !notch.model.reduceMotion && notch.animated
                        loops: Animation.Infinite
                        from: 0
                        to: 1.2
                        duration: 1200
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
                TargetAppIcon {
                    objectName: "notchTargetIcon"
                    visible: notch.model.notchContent === DictationOverlayModel.Result && notch.model.targetIcon !== ""
                    iconName: notch.model.targetIcon
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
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
                Rectangle {
                    objectName: "notchEscKeycap"
                    visible: notch.model.live && notch.model.hovering
                    Layout.preferredWidth: Math.max(22, escText.implicitWidth + 12)
                    Layout.preferredHeight: 20
                    radius: 6
                    color: Theme.darkColors.quaternary
                    PlainText {
                        id: escText
                        anchors.centerIn: parent
                        text: notch.model.escapeKeycap
                        color: notch.white
                        font.pixelSize: 11
                        font.weight: Font.Medium
                    }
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
