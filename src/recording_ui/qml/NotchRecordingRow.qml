import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.RecordingUi

// The recording's one line in the notch (drawn on the notch's black): a pulse
// dot or the pause glyph, the level bars, the hover buttons or the stop
// question, and the clock; the saving line while a save from the notch runs.
// Rules and texts come from `model` (RecordingNotchRowModel).
Item {
    id: row

    required property var model
    property bool reduceMotion: false
    readonly property ThemeColors colors: ThemeColors { dark: true }
    readonly property color recordingRed: model.recordingRed
    readonly property color dimmed: model.dimmedWhite

    objectName: "notchRecordingRow"
    implicitHeight: 40
    implicitWidth: 320

    Component.onDestruction: model.disappeared()

    // Saving.
    RowLayout {
        objectName: "notchSavingLine"
        anchors.fill: parent
        visible: row.model.line === "saving"
        spacing: 12
        Accessible.role: Accessible.StaticText
        Accessible.name: row.model.texts.saving
        Rectangle { implicitWidth: 8; implicitHeight: 8; radius: 4; color: row.dimmed }
        PlainText {
            text: row.model.texts.saving
            font.pixelSize: Theme.callout
            color: row.model.white
            SequentialAnimation on opacity {
                running: !row.reduceMotion && parent.visible
                loops: Animation.Infinite
                NumberAnimation { to: 0.45; duration: 900; easing.type: Easing.InOutQuad }
                NumberAnimation { to: 1; duration: 900; easing.type: Easing.InOutQuad }
            }
        }
        Item { Layout.fillWidth: true }
        PlainText { text: row.model.clockText; font.pixelSize: Theme.callout; color: row.dimmed }
    }

    // Recording.
    RowLayout {
        objectName: "notchRecordingLine"
        anchors.fill: parent
        visible: row.model.line === "recording"
        spacing: 12
        Accessible.role: Accessible.Grouping
        Accessible.name: row.model.accessibleName

        Item {
            implicitWidth: 8
            implicitHeight: 8
            Symbol { anchors.centerIn: parent; visible: row.model.paused; name: "pause.fill"; size: 9; color: row.dimmed }
            Rectangle {
                objectName: "notchPulseDot"
                anchors.fill: parent
                visible: !row.model.paused
                radius: 4
                color: row.recordingRed
                SequentialAnimation on opacity {
                    running: !row.reduceMotion && parent.visible
                    loops: Animation.Infinite
                    NumberAnimation { to: 0.35; duration: 700; easing.type: Easing.InOutQuad }
                    NumberAnimation { to: 1; duration: 700; easing.type: Easing.InOutQuad }
                }
            }
        }
        LevelMeter {
            objectName: "notchMeter"
            visible: row.model.showMeter
            implicitWidth: row.model.levels.length * 6
            implicitHeight: 22
            levels: row.model.levels
            color: row.model.paused ? row.dimmed : row.colors.accent
            barOpacity: 1
            Accessible.role: Accessible.Indicator
            Accessible.name: row.model.texts.audioLevel
        }
        Item { Layout.fillWidth: true }
        PushButton {
            objectName: "notchConfirmStop"
            visible: row.model.showConfirm
            prominent: true
            colors: row.colors
            text: row.model.texts.finishAndSave
            onClicked: row.model.confirmStop()
        }
        Row {
            visible: row.model.showButtons
            spacing: 6
            NotchRoundButton {
                objectName: "notchPause"
                tint: row.model.white
                fill: row.model.buttonFill
                symbol: row.model.pauseSymbol
                help: row.model.pauseText
                onClicked: row.model.togglePause()
            }
            NotchRoundButton {
                objectName: "notchStop"
                fill: row.model.buttonFill
                symbol: "stop.fill"
                tint: row.recordingRed
                help: row.model.texts.stop
                onClicked: row.model.beginStopConfirmation()
            }
            NotchRoundButton {
                objectName: "notchShowRecorder"
                tint: row.model.white
                fill: row.model.buttonFill
                symbol: "macwindow"
                help: row.model.texts.showRecorder
                onClicked: row.model.showRecorder()
            }
        }
        PlainText {
            objectName: "notchClock"
            text: row.model.clockText
            font.pixelSize: Theme.callout
            color: row.model.paused ? row.dimmed : row.model.white
        }
    }
}
