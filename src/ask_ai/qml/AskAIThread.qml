import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.AskAI

// The scrolling thread: the loading row, the messages (only the rows in view
// are made), the sending row. It moves to its end when a message arrives at
// the end or sending starts or stops; rows coming in above keep their place.
Item {
    id: thread

    required property AskAIScreenModel screen
    readonly property real columnWidth: Math.min(680, width - 2 * sideMargin)
    readonly property real sideMargin: screen.compact ? 18 : 32

    // From a jump to the end the list keeps to its end until it is moved away:
    // the rows made there take their real heights (an answer is laid out at
    // its width) and the pane its size only after the jump.
    property bool keepsEnd: false
    property bool jumping: false
    // A thread coming into the empty list: the list has no height until it
    // stands at its end, so that its first layout makes no rows at its top
    // (only the rows at the end are made; the rest as they scroll into view).
    property bool filling: false

    // Straight to the end: a layout at the list's top first would make the
    // first rows only to drop them.
    function showEnd() {
        thread.jumping = true
        if (thread.filling) {
            // With no height it stands at the end with one row made there.
            list.positionViewAtEnd()
            thread.filling = false
        }
        list.positionViewAtEnd()
        thread.jumping = false
        thread.keepsEnd = true
    }
    function followEnd() {
        if (thread.keepsEnd)
            thread.showEnd()
    }

    onVisibleChanged: if (visible) Qt.callLater(thread.showEnd)

    Connections {
        target: thread.screen
        function onScrollToEndRequested() {
            Qt.callLater(thread.showEnd)
        }
    }
    Connections {
        target: thread.screen.messages
        function onRowsAboutToBeInserted() {
            if (thread.screen.messages.count === 0) {
                thread.filling = true
                // Given its rows anew the list drops what it guessed from the
                // thread shown before (those guesses had it make the first rows
                // on the way down). Given them while still empty, it has no
                // current row either: a list given rows makes its first one its
                // current row, made and kept out of sight.
                list.model = null
                list.model = thread.screen.messages
                Qt.callLater(thread.showEnd)
            }
        }
    }

    ListView {
        id: list
        objectName: "messageList"
        width: parent.width
        height: thread.filling ? 0 : parent.height
        clip: true
        spacing: 22
        topMargin: thread.screen.compact ? 18 : 30
        bottomMargin: 8
        leftMargin: (width - thread.columnWidth) / 2
        rightMargin: leftMargin
        model: thread.screen.messages
        // The current row's unseen highlight would glide after it whenever
        // rows move, drawing a frame at every step.
        highlightFollowsCurrentItem: false
        // No current row: the list would make the first row for it, far out of view.
        currentIndex: -1
        boundsBehavior: Flickable.StopAtBounds
        // Only the rows in view are made: an answer is a costly row.
        cacheBuffer: 0
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Component.onCompleted: thread.showEnd()
        // Moved up far enough that its last row is gone from view: the list stays where it was moved.
        onContentYChanged: if (thread.keepsEnd && !thread.jumping && count > 0 && itemAtIndex(count - 1) === null) thread.keepsEnd = false
        onContentHeightChanged: if (thread.keepsEnd) Qt.callLater(thread.followEnd)
        onHeightChanged: if (thread.keepsEnd) Qt.callLater(thread.followEnd)

        header: Item {
            width: thread.columnWidth
            height: thread.screen.showsLoadingRow ? loadingRow.implicitHeight + 24 : 0
            visible: thread.screen.showsLoadingRow
            RowLayout {
                id: loadingRow
                objectName: "loadingRow"
                anchors.centerIn: parent
                spacing: 8
                Spinner { size: 14 }
                PlainText {
                    text: thread.screen.texts.loading
                    font.pixelSize: Theme.callout
                    color: Theme.colors.secondary
                }
            }
        }

        delegate: AskAIMessageRow {
            width: thread.columnWidth
            screen: thread.screen
        }

        footer: Item {
            width: thread.columnWidth
            height: thread.screen.showsSendingRow ? sendingRow.implicitHeight + 22 : 1
            Row {
                id: sendingRow
                objectName: "sendingRow"
                visible: thread.screen.showsSendingRow
                y: 22
                spacing: 10
                Accessible.role: Accessible.StaticText
                Accessible.name: thread.screen.texts.preparing
                AskAIThinkingDots {
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.colors.accent
                    reduceMotion: Theme.reduceMotion
                    Accessible.ignored: true
                }
                PlainText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: thread.screen.texts.readingNotes
                    font.pixelSize: Theme.callout
                    color: Theme.colors.secondary
                    Accessible.ignored: true
                }
            }
        }
    }
}
