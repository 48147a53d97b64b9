import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.Ui
import Corvane.RecordingUi

// The in-window capture sheet: set-up, capture, review and save of one
// recording of the shared session. Every text, size and state comes from
// `model` (CaptureViewModel); the sheet closes itself when the model asks.
Sheet {
    id: sheet

    required property var model
    readonly property var t: model.texts
    readonly property bool dark: colors.dark
    readonly property color accent: colors.accent

    objectName: "captureSheet"
    padding: 0
    width: model.panelWidth
    // The set height, grown to the content where this desktop's fonts need
    // more, within the window; below that the content scrolls.
    height: Math.min(parent ? parent.height - 32 : model.panelHeight, Math.max(model.panelHeight, implicitHeight))
    closePolicy: model.canDismiss ? T.Popup.CloseOnEscape : T.Popup.NoAutoClose
    onClosed: model.disappeared()
    background: Rectangle {
        radius: 12
        color: sheet.model.panelColor(sheet.dark)
        border.width: 1
        border.color: sheet.colors.glassBorder
    }

    Connections {
        target: sheet.model
        function onDismissRequested() { sheet.close() }
    }

    // Keeps `item` (inside the scrolling content) in view, e.g. when it takes the focus.
    function reveal(item) {
        const top = item.mapToItem(content, 0, 0).y + content.y
        const bottom = top + item.height
        if (top < scroller.contentY) {
            scroller.contentY = Math.max(0, top - 8)
        } else if (bottom > scroller.contentY + scroller.height) {
            scroller.contentY = Math.min(scroller.contentHeight - scroller.height, bottom - scroller.height + 8)
        }
    }

    contentItem: ColumnLayout {
        objectName: "captureContent"
        spacing: 0
        focus: true
        // Return runs the row's prominent button (what it is, and whether it
        // may run now, is the model's); Escape closes through closePolicy.
        Keys.onReturnPressed: sheet.model.runDefaultAction()
        Keys.onEnterPressed: sheet.model.runDefaultAction()

        // Header.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 9
            Rectangle {
                implicitWidth: 26
                implicitHeight: 26
                radius: 7
                color: sheet.accent
                Symbol { anchors.centerIn: parent; name: "waveform"; size: Theme.callout; color: "white" }
            }
            PlainText {
                text: sheet.t.product
                font.pixelSize: Theme.callout
                font.weight: Font.DemiBold
                color: sheet.colors.primary
            }
            PlainText { text: sheet.t.recorder; font.pixelSize: Theme.caption; color: sheet.colors.secondary }
            Item { Layout.fillWidth: true }
            IconButton {
                objectName: "captureMoveButton"
                visible: sheet.model.showMoveButton
                symbol: "pip.enter"
                size: 28
                colors: sheet.colors
                Accessible.name: sheet.t.moveToFloating
                RecordingToolTip { text: sheet.t.moveToFloating; visible: parent.hovered }
                onClicked: sheet.model.moveToFloating()
            }
            IconButton {
                objectName: "captureSizeButton"
                symbol: sheet.model.sizeSymbol
                size: 28
                colors: sheet.colors
                Accessible.name: sheet.model.sizeTooltip
                RecordingToolTip { text: sheet.model.sizeTooltip; visible: parent.hovered }
                onClicked: sheet.model.toggleCompact()
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: sheet.colors.separator }

        Flickable {
            id: scroller
            objectName: "captureScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            Layout.minimumHeight: 120
            clip: true
            contentWidth: width
            contentHeight: content.implicitHeight + 2 * sheet.model.contentPadding
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: content
                x: sheet.model.contentPadding
                y: sheet.model.contentPadding
                width: scroller.width - 2 * sheet.model.contentPadding
                spacing: sheet.model.contentSpacing

                // Hero row.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        Layout.fillWidth: true
                        spacing: 6
                        PlainText {
                            text: sheet.model.modeTitle
                            font.pixelSize: Theme.caption - 1
                            font.weight: Font.DemiBold
                            font.letterSpacing: 1.5
                            color: sheet.colors.secondary
                        }
                        PlainText {
                            objectName: "captureHeadline"
                            Layout.fillWidth: true
                            text: sheet.model.headline
                            font.pixelSize: sheet.model.headlineSize
                            font.weight: Font.DemiBold
                            color: sheet.colors.primary
                            wrapMode: Text.Wrap
                        }
                    }
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: statusRow.implicitWidth + 20
                        implicitHeight: statusRow.implicitHeight + 12
                        radius: height / 2
                        color: sheet.model.stripColor(sheet.dark)
                        Row {
                            id: statusRow
                            anchors.centerIn: parent
                            spacing: 6
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 6; height: 6; radius: 3
                                color: sheet.model.statusRed ? sheet.colors.destructive : sheet.accent
                            }
                            PlainText {
                                objectName: "captureStatus"
                                text: sheet.model.statusText
                                font.pixelSize: Theme.caption
                                color: sheet.colors.primary
                            }
                        }
                    }
                }

                // Set-up controls (ready only).
                ColumnLayout {
                    Layout.fillWidth: true
                    visible: sheet.model.showSetup
                    spacing: sheet.model.contentSpacing
                    onVisibleChanged: if (visible) sheet.model.refreshMicrophones()
                    Component.onCompleted: if (visible) sheet.model.refreshMicrophones()

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 30
                        radius: 7
                        color: sheet.colors.inkAt(0.06)
                        Accessible.name: sheet.t.modePicker
                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: 2
                            spacing: 2
                            Repeater {
                                model: sheet.model.modeTitles
                                T.AbstractButton {
                                    id: modeButton
                                    required property int index
                                    required property string modelData
                                    objectName: "captureMode" + index
                                    Layout.fillWidth: true
                                    Layout.fillHeight: true
                                    text: modelData
                                    Accessible.name: modelData
                                    Accessible.onPressAction: if (modeButton.enabled) modeButton.clicked()
                                    onClicked: sheet.model.selectMode(index)
                                    readonly property bool selected: sheet.model.modeIndex === index
                                    background: Rectangle {
                                        radius: 5
                                        color: parent.selected ? sheet.model.panelColor(sheet.dark) : "transparent"
                                        border.width: parent.selected ? 1 : 0
                                        border.color: sheet.colors.separator
                                    }
                                    contentItem: PlainText {
                                        text: parent.text
                                        font.pixelSize: Theme.callout
                                        font.weight: parent.selected ? Font.DemiBold : Font.Normal
                                        color: sheet.colors.primary
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                    }
                                }
                            }
                        }
                    }
                    PlainText {
                        objectName: "captureMeetingHint"
                        Layout.fillWidth: true
                        visible: sheet.model.showMeetingHint
                        text: sheet.t.meetingHint
                        font.pixelSize: Theme.caption
                        color: sheet.colors.secondary
                        wrapMode: Text.Wrap
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        RowLayout {
                            spacing: 8
                            Symbol { name: "mic"; size: Theme.callout; color: sheet.colors.secondary }
                            PlainText { text: sheet.t.microphone; font.pixelSize: Theme.callout; color: sheet.colors.primary }
                            MenuButton {
                                id: microphoneButton
                                objectName: "captureMicrophonePicker"
                                Layout.fillWidth: true
                                Accessible.name: sheet.t.microphone
                                menu: microphoneMenu
                                contentItem: Rectangle {
                                    implicitWidth: microphoneLabel.implicitWidth + 36
                                    implicitHeight: 26
                                    radius: 6
                                    color: sheet.colors.inkAt(microphoneButton.hovered ? 0.1 : 0.06)
                                    PlainText {
                                        id: microphoneLabel
                                        objectName: "captureMicrophoneLabel"
                                        anchors.left: parent.left
                                        anchors.leftMargin: 10
                                        anchors.right: chevron.left
                                        anchors.verticalCenter: parent.verticalCenter
                                        elide: Text.ElideRight
                                        text: sheet.model.microphoneEntries[sheet.model.microphoneIndex].title
                                        font.pixelSize: Theme.callout
                                        color: sheet.colors.primary
                                    }
                                    Symbol {
                                        id: chevron
                                        anchors.right: parent.right
                                        anchors.rightMargin: 8
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: "chevron.down"
                                        size: Theme.caption
                                        color: sheet.colors.secondary
                                    }
                                }
                                PopupMenu {
                                    id: microphoneMenu
                                    objectName: "captureMicrophoneMenu"
                                    Repeater {
                                        model: sheet.model.microphoneEntries
                                        PopupMenuItem {
                                            required property int index
                                            required property var modelData
                                            objectName: "captureMicrophone" + index
                                            text: modelData.title
                                            symbol: index === sheet.model.microphoneIndex ? "checkmark" : ""
                                            onTriggered: sheet.model.selectMicrophone(index)
                                        }
                                    }
                                }
                            }
                        }
                        PlainText {
                            objectName: "captureMicrophoneMissing"
                            Layout.fillWidth: true
                            visible: sheet.model.showMicrophoneMissing
                            text: sheet.t.microphoneMissing
                            font.pixelSize: Theme.caption
                            color: sheet.colors.secondary
                            wrapMode: Text.Wrap
                        }
                    }
                }

                // Clock.
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: sheet.model.clockTopPadding
                    spacing: 5
                    PlainText {
                        objectName: "captureClock"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: sheet.model.clockText
                        font.pixelSize: sheet.model.clockSize
                        font.weight: Font.Light
                        color: sheet.colors.primary
                        Accessible.name: sheet.model.clockAccessibility
                    }
                    PlainText {
                        objectName: "captureSubtitle"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: sheet.model.subtitle
                        font.pixelSize: Theme.caption
                        color: sheet.colors.secondary
                    }
                }

                // Level meter.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    LevelMeter {
                        objectName: "captureMeter"
                        Layout.fillWidth: true
                        implicitHeight: sheet.model.meterHeight
                        levels: sheet.model.levels
                        color: sheet.accent
                        barOpacity: sheet.model.meterOpacity
                        Accessible.role: Accessible.Indicator
                        Accessible.name: sheet.t.meter
                        Accessible.description: sheet.model.meterAccessibilityValue
                    }
                    PlainText {
                        Layout.alignment: Qt.AlignHCenter
                        visible: sheet.model.showFinalSeconds
                        text: sheet.t.finalSeconds
                        font.pixelSize: Theme.caption - 1
                        color: sheet.colors.secondary
                    }
                }

                // Review block.
                ColumnLayout {
                    Layout.fillWidth: true
                    visible: sheet.model.showReview
                    spacing: 14
                    CaptureTitleField {
                        objectName: "captureReviewTitle"
                        Layout.fillWidth: true
                        model: sheet.model
                        colors: sheet.colors
                        enabled: !sheet.model.isSaving
                        onEditingStarted: sheet.reveal(this)
                    }
                    T.Slider {
                        id: slider
                        objectName: "capturePlaybackSlider"
                        Layout.fillWidth: true
                        implicitHeight: 20
                        from: 0
                        to: sheet.model.sliderMaximum
                        value: sheet.model.sliderValue
                        enabled: sheet.model.sliderEnabled
                        opacity: enabled ? 1 : 0.4
                        Accessible.name: sheet.t.playbackPosition
                        onMoved: sheet.model.seekPlayback(value)
                        background: Rectangle {
                            x: slider.leftPadding
                            y: slider.topPadding + slider.availableHeight / 2 - height / 2
                            width: slider.availableWidth
                            height: 4
                            radius: 2
                            color: sheet.colors.inkAt(0.12)
                            Rectangle {
                                width: slider.visualPosition * parent.width
                                height: parent.height
                                radius: 2
                                color: sheet.accent
                            }
                        }
                        handle: Rectangle {
                            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                            y: slider.topPadding + slider.availableHeight / 2 - height / 2
                            width: 14
                            height: 14
                            radius: 7
                            color: "white"
                            border.width: 1
                            border.color: sheet.colors.inkAt(0.2)
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        PlainText {
                            objectName: "capturePlaybackTime"
                            text: sheet.model.playbackTimeText
                            font.pixelSize: Theme.caption
                            color: sheet.colors.secondary
                        }
                        Item { Layout.fillWidth: true }
                        PlainText {
                            text: sheet.model.clockText
                            font.pixelSize: Theme.caption
                            color: sheet.colors.secondary
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: hintRow.implicitHeight + 26
                        radius: 10
                        color: sheet.colors.accentAt(0.08)
                        Row {
                            id: hintRow
                            x: 13
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            Symbol { name: "sparkles"; size: Theme.callout; color: sheet.accent }
                            PlainText { text: sheet.t.saveHint; font.pixelSize: Theme.callout; color: sheet.colors.primary }
                        }
                    }
                }

                // Source lines.
                ColumnLayout {
                    Layout.fillWidth: true
                    visible: sheet.model.showSourceLines
                    spacing: sheet.model.contentSpacing
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Item { Layout.fillWidth: true }
                        Symbol { name: sheet.model.sourceSymbol; size: Theme.caption; color: sheet.colors.secondary }
                        PlainText {
                            objectName: "captureSource"
                            Layout.maximumWidth: content.width - 40
                            text: sheet.model.sourceDescription
                            font.pixelSize: Theme.caption
                            color: sheet.colors.secondary
                            elide: Text.ElideRight
                        }
                        Item { Layout.fillWidth: true }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        visible: sheet.model.notice !== ""
                        spacing: 6
                        Symbol {
                            Layout.alignment: Qt.AlignTop
                            name: "mic.badge.plus"
                            size: Theme.caption
                            color: sheet.model.noticeColor(sheet.dark)
                        }
                        PlainText {
                            objectName: "captureNotice"
                            Layout.fillWidth: true
                            text: sheet.model.notice
                            font.pixelSize: Theme.caption
                            color: sheet.model.noticeColor(sheet.dark)
                            wrapMode: Text.Wrap
                        }
                    }
                }

                CaptureTitleField {
                    objectName: "captureTitle"
                    Layout.fillWidth: true
                    visible: sheet.model.showTitleField
                    model: sheet.model
                    colors: sheet.colors
                    onEditingStarted: sheet.reveal(this)
                }

                TextEdit {
                    objectName: "captureError"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: sheet.model.errorText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: Theme.callout
                    color: sheet.colors.destructive
                }

            }
            T.ScrollIndicator.vertical: T.ScrollIndicator {
                contentItem: Rectangle {
                    implicitWidth: 3
                    radius: 1.5
                    color: sheet.colors.inkAt(0.3)
                }
            }
        }

        // Bottom area: kept in view below the scrolling content.
        Item {
            Layout.fillWidth: true
            Layout.leftMargin: sheet.model.contentPadding
            Layout.rightMargin: sheet.model.contentPadding
            Layout.topMargin: 12
            Layout.bottomMargin: 16
            implicitHeight: Math.max(actions.implicitHeight, 34)

            Row {
                anchors.centerIn: parent
                visible: sheet.model.actionRow === "saving" || sheet.model.actionRow === "preparing"
                         || sheet.model.actionRow === "finishing"
                spacing: 8
                Spinner { anchors.verticalCenter: parent.verticalCenter; size: 16 }
                PlainText {
                    objectName: "captureProgress"
                    text: sheet.t[sheet.model.actionRow] ?? ""
                    font.pixelSize: Theme.callout
                    color: sheet.colors.secondary
                }
            }
            Row {
                id: actions
                anchors.centerIn: parent
                spacing: 12
                CaptureButton {
                    objectName: "captureStart"
                    visible: sheet.model.actionRow === "start"
                    text: sheet.t.start
                    symbol: "mic"
                    prominent: true
                    colors: sheet.colors
                    onClicked: sheet.model.startRecording()
                }
                CaptureButton {
                    objectName: "capturePause"
                    visible: sheet.model.actionRow === "capture"
                    text: sheet.model.pauseText
                    symbol: sheet.model.pauseSymbol
                    colors: sheet.colors
                    onClicked: sheet.model.togglePause()
                }
                CaptureButton {
                    objectName: "captureFinish"
                    visible: sheet.model.actionRow === "capture"
                    text: sheet.t.finishAndSave
                    symbol: "stop.fill"
                    prominent: true
                    colors: sheet.colors
                    onClicked: sheet.model.finish()
                }
                CaptureButton {
                    objectName: "capturePlay"
                    visible: sheet.model.actionRow === "review"
                    text: sheet.model.playText
                    symbol: sheet.model.playSymbol
                    enabled: sheet.model.playEnabled
                    colors: sheet.colors
                    onClicked: sheet.model.togglePlayback()
                }
                CaptureButton {
                    objectName: "captureSaveNote"
                    visible: sheet.model.actionRow === "review"
                    text: sheet.t.saveNote
                    symbol: "arrow.up.right"
                    prominent: true
                    enabled: sheet.model.saveNoteEnabled
                    colors: sheet.colors
                    onClicked: sheet.model.finish()
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: sheet.colors.separator }

        // Footer.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: footer.implicitHeight + 32
            color: sheet.model.stripColor(sheet.dark)
            radius: 12
            // Square top corners: only the sheet's bottom corners are round.
            Rectangle {
                anchors.top: parent.top
                width: parent.width
                height: parent.radius
                color: parent.color
            }
            RowLayout {
                id: footer
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 22
                IconButton {
                    objectName: "captureDiscard"
                    text: sheet.model.footerText
                    symbol: sheet.model.footerSymbol
                    size: 28
                    enabled: sheet.model.footerEnabled
                    colors: sheet.colors
                    onClicked: sheet.model.discardOrCancel()
                }
                Item { Layout.fillWidth: true }
                IconButton {
                    objectName: "captureExport"
                    visible: sheet.model.showExport
                    enabled: sheet.model.exportEnabled
                    text: sheet.t.exportAudio
                    symbol: "square.and.arrow.up"
                    size: 28
                    colors: sheet.colors
                    onClicked: sheet.model.chooseExport()
                }
                Row {
                    visible: !sheet.model.showExport
                    spacing: 6
                    Symbol { name: "internaldrive"; size: Theme.caption; color: sheet.colors.secondary }
                    PlainText {
                        objectName: "captureLocalNotice"
                        text: sheet.t.localNotice
                        font.pixelSize: Theme.caption
                        color: sheet.colors.secondary
                    }
                }
            }
        }
    }

    RecordingAlert {
        id: discardAlert
        objectName: "captureDiscardAlert"
        shown: sheet.model.confirmDiscard
        title: sheet.t.discardTitle
        message: sheet.t.discardMessage
        cancelText: sheet.t.keepAudio
        confirmText: sheet.t.discard
        destructive: true
        onConfirmed: sheet.model.discardRecording()
        onCancelled: sheet.model.confirmDiscard = false
    }

    // Asked before every meeting recording; the recording waits for the answer.
    RecordingAlert {
        objectName: "captureMeetingConsentAlert"
        shown: sheet.model.meetingConsent.asking
        title: sheet.model.meetingConsent.title
        message: sheet.model.meetingConsent.message
        cancelText: sheet.model.meetingConsent.cancelTitle
        confirmText: sheet.model.meetingConsent.continueTitle
        onConfirmed: sheet.model.meetingConsent.answer(true)
        onCancelled: sheet.model.meetingConsent.answer(false)
    }

    RecordingAlert {
        id: consentAlert
        objectName: "captureConsentAlert"
        shown: sheet.model.consentShown
        title: sheet.t.consentTitle
        message: sheet.t.consentMessage
        cancelText: sheet.t.cancel
        confirmText: sheet.t.continueAndSave
        onConfirmed: sheet.model.continueConsent()
        onCancelled: sheet.model.cancelConsent()
    }
}
