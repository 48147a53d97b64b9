import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Note

// The transcript section: a timeline of passages (time, speaker, text with
// the spoken word marked, copy button) that follows playback, or the whole
// transcript as one text; both page 30 passages at a time.
Item {
    id: tab
    objectName: "noteTranscriptTab"

    property var note: null
    property var home: null
    property var player: null
    property var detail: null
    property var tools: null
    // Whether the transcript is the section shown, and whether the note has audio (the frame's rules).
    property bool selected: true
    property bool hasAudio: false
    // The screen's copy feedback: the item that shows the copied look.
    property string copiedItemID: ""
    // Room the floating player takes at the bottom.
    property real bottomInset: 16

    // A passage was copied; the frame shows the copied look for `itemId`.
    signal itemCopied(string itemId)

    readonly property alias rows: rowsModel
    readonly property var t: rowsModel.texts

    TranscriptRowsModel {
        id: rowsModel
        detail: tab.detail
        currentTime: tab.player ? tab.player.currentTime : 0
        isPlaying: tab.player ? tab.player.isPlaying : false
        hasAudio: tab.hasAudio
        tabSelected: tab.selected
        markColor: Theme.colors.accentAt(0.25)
        onSeekRequested: seconds => tab.player.seek(seconds)
        onScrollRequested: row => timeline.positionViewAtIndex(row, ListView.Center)
        onStateChanged: if (showsJumpToCurrent) jumpLoader.active = true
    }

    // The heading (title, mode picker) over a separator, then the passages:
    // placed by anchors, as the tab is made anew each time it is shown.
    Item {
        id: heading
        width: parent.width
        height: Math.max(title.implicitHeight, picker.height)
        PlainText {
            id: title
            anchors.verticalCenter: parent.verticalCenter
            text: tab.t.title
            font.pixelSize: Theme.caption
            font.weight: Font.DemiBold
            font.letterSpacing: 1
            color: Theme.colors.secondary
        }
        Row {
            id: picker
            objectName: "transcriptModePicker"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: tab.t.mode
            ModeButton { continuous: false; title: tab.t.timeline }
            ModeButton { continuous: true; title: tab.t.continuous }
        }
    }
    Rectangle {
        id: separator
        y: heading.height + 15
        width: parent.width
        height: 1
        color: Theme.colors.separator
    }

    ListView {
        id: timeline
        objectName: "transcriptList"
        anchors.top: separator.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: !rowsModel.isContinuous
        clip: true
        model: rowsModel
        // The current row's unseen highlight would glide after it whenever
        // rows move, drawing a frame at every step.
        highlightFollowsCurrentItem: false
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        onMovementStarted: rowsModel.userScrolled()
        onContentYChanged: rowsModel.scrolledTo(contentHeight - contentY - height)
        footer: pagingFooter
        // Only the rows in view are made; a row is placed by anchors (no
        // layouts), as a transcript has thousands of them.
        cacheBuffer: 0
        delegate: Item {
            id: row
            required property int index
            required property string timeText
            required property string speaker
            required property string passage
            required property string mark
            required property string copyText
            required property bool canCopy
            required property string copyId
            required property bool isCurrent
            required property bool isLast
            required property bool isMarked
            readonly property bool copied: tab.copiedItemID === copyId

            objectName: "transcriptRow_" + index
            width: ListView.view.width
            // 18 above and below the body (time, speaker over text, copy button), then the divider.
            implicitHeight: Math.max(passageText.y + passageText.implicitHeight, copyButton.implicitHeight + 18,
                                     time.implicitHeight + 18) + 18 + 1

            Rectangle {
                visible: row.isCurrent
                width: row.width
                height: row.height - 1
                radius: 10
                color: Theme.colors.accentAt(0.08)
            }
            TapHandler {
                id: rowTap
                cursorShape: tab.hasAudio ? Qt.PointingHandCursor : Qt.ArrowCursor
                onTapped: rowsModel.activateRow(row.index)
            }
            PlainText {
                id: time
                x: 12
                y: 18
                width: 58
                text: row.timeText
                font.family: "monospace"
                font.pixelSize: Theme.callout
                color: Theme.colors.secondary
            }
            PlainText {
                id: speakerName
                x: 94
                y: 18
                width: passageText.width
                text: row.speaker
                font.pixelSize: Theme.callout
                font.weight: Font.DemiBold
                color: Theme.colors.secondary
            }
            // The passage at rest is a plain Text, the lightest to lay out for
            // every row in view. Where the pointer comes over it, a press lands
            // on it or a word of it is marked, the selectable field takes its
            // place, and is kept from then on (the row is reused as it is).
            property bool selectable: row.isMarked
            readonly property bool wantsSelectable: passageHover.hovered || rowTap.pressed || row.isMarked
            onWantsSelectableChanged: if (wantsSelectable) selectable = true
            PlainText {
                id: passageText
                x: 94
                y: speakerName.y + speakerName.implicitHeight + 6
                width: copyButton.x - 8 - x
                visible: !passageField.item
                wrapMode: Text.Wrap
                text: row.passage
                font.pixelSize: 17
                color: Theme.colors.primary
                HoverHandler { id: passageHover }
            }
            // Plain text (data is never read as markup); the spoken word
            // is marked on the text's document by the model.
            onMarkChanged: rowsModel.markPassage(passageField.item, row.index)
            Loader {
                id: passageField
                x: passageText.x
                y: passageText.y
                width: passageText.width
                active: row.selectable
                sourceComponent: TextEdit {
                    id: field
                    objectName: "transcriptPassage"
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    text: row.passage
                    Component.onCompleted: rowsModel.markPassage(field, row.index)
                    onTextChanged: rowsModel.markPassage(field, row.index)
                    font.pixelSize: 17
                    color: Theme.colors.primary
                    selectionColor: Theme.colors.accentAt(0.35)
                    // The text takes presses for selecting; a click still seeks.
                    TapHandler {
                        cursorShape: tab.hasAudio ? Qt.PointingHandCursor : Qt.IBeamCursor
                        onTapped: rowsModel.activateRow(row.index)
                    }
                }
            }
            LightIconButton {
                id: copyButton
                objectName: "copyPassageButton_" + row.index
                x: row.width - 12 - width
                y: 18
                symbol: row.copied ? "checkmark" : "doc.on.doc"
                foreground: row.copied ? Theme.colors.success : Theme.colors.accent
                enabled: row.canCopy
                Accessible.name: row.copied ? tab.t.copied : tab.t.copy
                tip: tab.t.copy
                onClicked: {
                    tab.tools.copyToClipboard(row.copyText)
                    tab.itemCopied(row.copyId)
                }
            }
            Rectangle {
                x: 94
                y: row.height - 1
                width: row.width - 94
                height: 1
                visible: !row.isLast
                color: Theme.colors.separator
            }
        }
    }

    // The whole text is made only while it is the mode shown.
    Loader {
        anchors.top: separator.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: rowsModel.isContinuous
        active: rowsModel.isContinuous
        sourceComponent: Flickable {
            objectName: "continuousTranscript"
            clip: true
            contentHeight: continuousColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Column {
                id: continuousColumn
                width: parent.width
                RichDocument {
                    width: parent.width
                    topPadding: 20
                    bottomPadding: 20
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    text: rowsModel.continuousHtml
                    font.pixelSize: 17
                    color: Theme.colors.primary
                    selectionColor: Theme.colors.accentAt(0.35)
                }
                Loader { width: parent.width; sourceComponent: pagingFooter }
            }
        }
    }

    Component {
        id: pagingFooter
        Item {
            width: parent ? parent.width : 0
            implicitHeight: rowsModel.isLoadingMore || rowsModel.showsMoreButton ? 44 + moreButton.implicitHeight : 0
            Loader {
                anchors.centerIn: parent
                active: rowsModel.isLoadingMore
                sourceComponent: RowLayout {
                    Spinner { running: rowsModel.isLoadingMore }
                    PlainText { text: tab.t.loadingMore; font.pixelSize: Theme.callout; color: Theme.colors.secondary }
                }
            }
            MoreButton {
                id: moreButton
                anchors.centerIn: parent
                visible: rowsModel.showsMoreButton
                text: tab.t.showMore
                onClicked: rowsModel.showMore()
            }
        }
    }

    component ModeButton: PushButton {
        required property bool continuous
        required property string title
        objectName: continuous ? "continuousModeButton" : "timelineModeButton"
        width: 105
        text: title
        prominent: rowsModel.isContinuous === continuous
        Accessible.name: title
        onClicked: rowsModel.setContinuous(continuous)
    }

    component MoreButton: AbstractButton {
        id: more
        objectName: "showMorePassagesButton"
        hoverEnabled: true
        leftPadding: 18
        rightPadding: 18
        topPadding: 10
        bottomPadding: 10
        implicitWidth: label.implicitWidth + leftPadding + rightPadding
        implicitHeight: label.implicitHeight + topPadding + bottomPadding
        Accessible.name: text
        Accessible.onPressAction: if (more.enabled) more.clicked()
        // Its fill and label are its own children, not a control's deferred
        // background and content: the list makes it with every transcript.
        Rectangle {
            anchors.fill: parent
            z: -1
            radius: height / 2
            color: Theme.colors.accentAt(0.1)
        }
        RowLayout {
            id: label
            x: more.leftPadding
            y: more.topPadding
            spacing: 6
            Symbol { name: "chevron.down.circle.fill"; size: Theme.body; color: Theme.colors.accent }
            PlainText { text: more.text; font.pixelSize: Theme.body; color: Theme.colors.accent }
        }
    }

    // Made the first time it is wanted (a transcript is mostly read without
    // it); kept from then on so that it fades out as it fades in.
    Loader {
        id: jumpLoader
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        active: false
        sourceComponent: JumpButton {}
    }

    component JumpButton: AbstractButton {
        id: jumpButton
        objectName: "jumpToCurrentButton"
        // Follows the model once made, so that its first showing slides and fades in too.
        property bool shown: false
        Component.onCompleted: shown = Qt.binding(() => rowsModel.showsJumpToCurrent)
        transform: Translate {
            y: jumpButton.shown ? -tab.bottomInset : jumpButton.height
            Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
        }
        opacity: shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
        leftPadding: 14
        rightPadding: 14
        topPadding: 8
        bottomPadding: 8
        text: tab.t.jumpToCurrent
        Accessible.name: text
        Accessible.onPressAction: if (jumpButton.enabled) jumpButton.clicked()
        onClicked: rowsModel.jumpToCurrent()
        contentItem: RowLayout {
            spacing: 6
            Symbol { name: "waveform"; size: Theme.callout; color: Theme.colors.primary }
            PlainText { text: tab.t.jumpToCurrent; font.pixelSize: Theme.callout; font.weight: Font.Medium; color: Theme.colors.primary }
        }
        background: Rectangle {
            radius: height / 2
            color: Theme.colors.glassFill
            border.width: 1
            border.color: Theme.colors.inkAt(0.1)
        }
    }
}
