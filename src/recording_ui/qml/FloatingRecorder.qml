import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.RecordingUi

// The floating recorder: mode and grip, clock, the last levels, pause and
// finish; expanded, the status block (title and source, review message and
// Save Note, the consent question, or the saving progress) and the discard
// footer; the meeting question before a meeting recording. Everything it shows and does comes from `model`
// (FloatingRecorderViewModel); the window follows model.panelHeight.
Item {
    id: recorder

    required property var model
    // The floating window: the grip starts a system move.
    property QtObject floating: null
    readonly property ThemeColors colors: Theme.colors
    readonly property var t: model.texts

    objectName: "floatingRecorder"

    FloatingGlass {
        anchors.fill: parent
        radius: 24
        colors: recorder.colors

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 14

            // Header: mode, grip, expand.
            RowLayout {
                Layout.fillWidth: true
                Row {
                    spacing: 5
                    Symbol { name: "waveform"; size: Theme.caption; color: recorder.colors.primary
                             anchors.verticalCenter: parent.verticalCenter }
                    PlainText {
                        objectName: "floatingMode"
                        text: recorder.model.modeTitle
                        font.pixelSize: Theme.caption
                        font.weight: Font.DemiBold
                        color: recorder.colors.primary
                    }
                }
                Item { Layout.fillWidth: true }
                Item {
                    implicitWidth: 65
                    implicitHeight: 22
                    Symbol { anchors.centerIn: parent; name: "circle.grid.2x2.fill"; size: Theme.caption
                             color: recorder.colors.secondary }
                    RecordingGrip {
                        objectName: "floatingGrip"
                        anchors.fill: parent
                        floating: recorder.floating
                        help: recorder.t.drag
                        hoverEnabled: true
                        RecordingToolTip { text: recorder.t.drag; visible: parent.containsMouse }
                    }
                }
                Item { Layout.fillWidth: true }
                IconButton {
                    objectName: "floatingExpand"
                    Layout.margins: -6
                    symbol: recorder.model.expandSymbol
                    size: 28
                    colors: recorder.colors
                    Accessible.name: recorder.model.expandTooltip
                    RecordingToolTip { text: recorder.model.expandTooltip; visible: parent.hovered }
                    onClicked: recorder.model.toggleExpanded()
                }
            }

            // Controls: dot, clock, meter, pause and finish.
            RowLayout {
                Layout.fillWidth: true
                spacing: 14
                Rectangle {
                    implicitWidth: 7; implicitHeight: 7; radius: 3.5
                    color: recorder.model.dotRed ? recorder.colors.destructive : recorder.colors.accent
                }
                PlainText {
                    objectName: "floatingClock"
                    text: recorder.model.clockText
                    font.pixelSize: Theme.title2
                    color: recorder.colors.primary
                }
                LevelMeter {
                    objectName: "floatingMeter"
                    implicitWidth: recorder.model.levels.length * 6
                    implicitHeight: 30
                    levels: recorder.model.levels
                    color: recorder.colors.accent
                    barOpacity: recorder.model.meterOpacity
                    Accessible.role: Accessible.Indicator
                    Accessible.name: recorder.t.audioLevel
                }
                Item { Layout.fillWidth: true }
                PushButton {
                    objectName: "floatingPause"
                    visible: recorder.model.showControls
                    text: ""
                    colors: recorder.colors
                    implicitWidth: 40
                    Accessible.name: recorder.model.pauseTooltip
                    Symbol { anchors.centerIn: parent; name: recorder.model.pauseSymbol; size: Theme.body
                             color: recorder.colors.primary }
                    RecordingToolTip { text: recorder.model.pauseTooltip; visible: parent.hovered }
                    onClicked: recorder.model.togglePause()
                }
                PushButton {
                    objectName: "floatingFinish"
                    visible: recorder.model.showControls
                    text: ""
                    colors: recorder.colors
                    implicitWidth: 40
                    Accessible.name: recorder.t.finish
                    Symbol { anchors.centerIn: parent; name: "stop.fill"; size: Theme.body
                             color: recorder.colors.destructive }
                    RecordingToolTip { text: recorder.t.finish; visible: parent.hovered }
                    onClicked: recorder.model.finish()
                }
            }

            // Status block (expanded only).
            ColumnLayout {
                objectName: "floatingStatus"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: recorder.model.isExpanded
                spacing: 14

                // Saving.
                Row {
                    visible: recorder.model.statusBlock === "saving"
                    spacing: 8
                    Spinner { size: 14; anchors.verticalCenter: parent.verticalCenter }
                    PlainText {
                        objectName: "floatingSaving"
                        text: recorder.t.saving
                        font.pixelSize: Theme.caption
                        color: recorder.colors.secondary
                    }
                }

                // Consent and review: a message and a row of export and the save button.
                PlainText {
                    objectName: "floatingMessage"
                    Layout.fillWidth: true
                    visible: recorder.model.statusBlock === "consent" || recorder.model.statusBlock === "review"
                    text: recorder.model.statusBlock === "consent" ? recorder.t.consent : recorder.model.reviewMessage
                    font.pixelSize: Theme.caption
                    color: recorder.model.statusBlock === "consent" ? recorder.colors.primary : recorder.colors.secondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: recorder.model.statusBlock === "consent" || recorder.model.statusBlock === "review"
                    IconButton {
                        objectName: "floatingExport"
                        visible: recorder.model.showExport
                        text: recorder.t.export
                        symbol: "square.and.arrow.up"
                        size: 28
                        colors: recorder.colors
                        onClicked: recorder.model.chooseExport()
                    }
                    Item { Layout.fillWidth: true }
                    PushButton {
                        objectName: "floatingContinue"
                        visible: recorder.model.statusBlock === "consent"
                        prominent: true
                        text: recorder.t.continueAndSave
                        colors: recorder.colors
                        onClicked: recorder.model.continueConsent()
                    }
                    PushButton {
                        objectName: "floatingSaveNote"
                        visible: recorder.model.statusBlock === "review"
                        prominent: true
                        enabled: recorder.model.saveNoteEnabled
                        text: recorder.t.saveNote
                        colors: recorder.colors
                        onClicked: recorder.model.finish()
                    }
                }

                // Capturing: title, error, status line.
                CaptureTitleField {
                    objectName: "floatingTitle"
                    Layout.fillWidth: true
                    visible: recorder.model.statusBlock === "capturing"
                    model: recorder.model
                    colors: recorder.colors
                }
                PlainText {
                    objectName: "floatingError"
                    Layout.fillWidth: true
                    visible: recorder.model.statusBlock === "capturing" && text !== ""
                    text: recorder.model.recorderError
                    font.pixelSize: Theme.caption
                    color: recorder.colors.destructive
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Row {
                    visible: recorder.model.statusBlock === "capturing"
                    spacing: 5
                    Symbol {
                        visible: recorder.model.statusLineKind === "notice"
                        name: "mic.badge.plus"
                        size: Theme.caption
                        color: recorder.model.noticeColor(recorder.colors.dark)
                    }
                    PlainText {
                        objectName: "floatingStatusLine"
                        width: Math.min(implicitWidth, recorder.width - 60)
                        text: recorder.model.statusLine
                        font.pixelSize: Theme.caption
                        color: recorder.model.statusLineKind === "notice" ? recorder.model.noticeColor(recorder.colors.dark)
                                                                          : recorder.colors.secondary
                        elide: Text.ElideRight
                    }
                }
                Item { Layout.fillHeight: true }
            }

            // Footer (expanded only).
            RowLayout {
                Layout.fillWidth: true
                visible: recorder.model.isExpanded
                enabled: recorder.model.footerEnabled
                IconButton {
                    objectName: "floatingDiscard"
                    Layout.margins: -6
                    text: recorder.t.discardEllipsis
                    size: 28
                    textSize: Theme.caption - 1
                    colors: recorder.colors
                    foreground: recorder.colors.destructive
                    onClicked: recorder.model.requestDiscard()
                }
                Item { Layout.fillWidth: true }
                PlainText {
                    objectName: "floatingLocalNotice"
                    visible: recorder.model.showLocalNotice
                    text: recorder.t.localNotice
                    font.pixelSize: Theme.caption - 1
                    color: recorder.colors.secondary
                }
            }
        }
    }

    RecordingAlert {
        objectName: "floatingDiscardAlert"
        shown: recorder.model.confirmDiscard
        title: recorder.t.discardTitle
        message: recorder.t.discardMessage
        cancelText: recorder.t.keepAudio
        confirmText: recorder.t.discard
        destructive: true
        onConfirmed: recorder.model.discard()
        onCancelled: recorder.model.confirmDiscard = false
    }

    // A meeting recording started from the menu bar or a meeting prompt
    // waits here for its answer.
    RecordingAlert {
        objectName: "floatingMeetingConsentAlert"
        shown: recorder.model.meetingConsent.asking
        title: recorder.model.meetingConsent.title
        message: recorder.model.meetingConsent.message
        cancelText: recorder.model.meetingConsent.cancelTitle
        confirmText: recorder.model.meetingConsent.continueTitle
        onConfirmed: recorder.model.meetingConsent.answer(true)
        onCancelled: recorder.model.meetingConsent.answer(false)
    }
}
