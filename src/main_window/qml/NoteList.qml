import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.MainWindow

// The note list of a destination or search: the capture bar, the header
// (the title, "Search results", or the trash's header with Empty Trash…),
// one card per note with "Load more notes" after the last while more exist,
// or the empty state, and the drop hint at the bottom. The next page comes
// when the list reaches its end; new rows are added below without moving
// what is shown.
Item {
    id: listPane

    required property RootViewModel root
    readonly property var texts: root.texts
    readonly property real rowWidth: list.width - list.leftMargin - list.rightMargin

    ListView {
        id: list
        objectName: "noteListView"
        anchors.fill: parent
        leftMargin: 28
        rightMargin: 28
        topMargin: 24
        bottomMargin: 30
        clip: true
        spacing: 12
        reuseItems: true
        // Only the rows in view are made (scrolling reuses the rows that leave).
        cacheBuffer: 0
        boundsBehavior: Flickable.StopAtBounds
        model: listPane.root.noteRows
        // The current row's unseen highlight would glide after it whenever
        // rows move, drawing a frame at every step.
        highlightFollowsCurrentItem: false
        activeFocusOnTab: true
        keyNavigationEnabled: true
        Accessible.role: Accessible.List
        Accessible.name: listPane.root.listTitle
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        // Another destination's or search's list shows from its top, header
        // included: the view, emptied of the last list's rows, goes back to
        // its top before the new rows come.
        Connections {
            target: listPane.root.noteRows
            function onAboutToShowAnotherList() {
                list.forceLayout()
                list.contentY = list.originY - list.topMargin
            }
        }

        onMovingChanged: listPane.root.scrollPhaseChanged(moving)
        onAtYEndChanged: if (atYEnd) listPane.root.listEndReached()

        header: listHeader
        footer: listFooter
        delegate: NoteRow {
            root: listPane.root
            width: listPane.rowWidth
        }
    }

    Component {
        id: listHeader
        ColumnLayout {
            width: listPane.rowWidth
            spacing: 0

            // Capture bar.
            RowLayout {
                objectName: "listCaptureBar"
                spacing: 4
                enabled: listPane.root.recordEnabled
                Layout.bottomMargin: 22
                IconButton {
                    objectName: "captureRecord"
                    size: 32
                    symbol: "mic.fill"
                    text: listPane.texts.record
                    foreground: Theme.colors.secondary
                    onClicked: listPane.root.record()
                }
                IconButton {
                    objectName: "captureNewNote"
                    size: 32
                    symbol: "square.and.pencil"
                    text: listPane.texts.newNote
                    foreground: Theme.colors.secondary
                    onClicked: listPane.root.newNote()
                }
                IconButton {
                    objectName: "captureImportAudio"
                    size: 32
                    symbol: "square.and.arrow.down"
                    text: listPane.texts.importAudio
                    foreground: Theme.colors.secondary
                    onClicked: listPane.root.importAudio()
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                Layout.bottomMargin: 24
                color: Theme.colors.separator
            }

            // Header.
            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: listPane.root.showsTrashHeader ? 4 : 10
                PlainText {
                    objectName: "listTitle"
                    Layout.fillWidth: true
                    text: listPane.root.listTitle
                    elide: Text.ElideRight
                    font.pixelSize: Theme.headline
                    font.weight: Font.DemiBold
                    color: Theme.colors.primary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                PushButton {
                    objectName: "emptyTrashButton"
                    visible: listPane.root.showsEmptyTrash
                    enabled: listPane.root.listActionsEnabled
                    destructive: true
                    text: listPane.texts.emptyTrashEllipsis
                    Accessible.name: text
                    onClicked: listPane.root.askEmptyTrash()
                }
            }
            PlainText {
                objectName: "trashWarning"
                visible: listPane.root.showsTrashHeader
                Layout.fillWidth: true
                Layout.bottomMargin: 10
                text: listPane.texts.trashWarning
                wrapMode: Text.Wrap
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
            }
        }
    }

    Component {
        id: listFooter
        ColumnLayout {
            width: listPane.rowWidth
            spacing: 0

            PushButton {
                objectName: "loadMoreButton"
                visible: listPane.root.showsLoadMore
                enabled: listPane.root.listActionsEnabled
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                text: listPane.texts.loadMore
                Accessible.name: text
                onClicked: listPane.root.loadMoreNotes()
            }
            RouteEmptyState {
                objectName: "noteListEmpty"
                visible: listPane.root.showsListEmptyState
                Layout.fillWidth: true
                Layout.preferredHeight: 240
                Layout.topMargin: 30
                Layout.bottomMargin: 30
                symbol: listPane.root.emptySymbol
                name: listPane.root.emptyTitle
                message: listPane.root.emptyMessage
                actionText: listPane.root.showsEmptyAction ? listPane.texts.newNote : ""
                onActionClicked: listPane.root.newNote()
            }
            RowLayout {
                objectName: "dropHint"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 18
                spacing: 5
                Symbol {
                    name: "waveform"
                    size: Theme.caption
                    color: Theme.colors.tertiary
                }
                PlainText {
                    text: listPane.texts.dropHint
                    font.pixelSize: Theme.caption
                    color: Theme.colors.tertiary
                }
            }
        }
    }

    Spinner {
        objectName: "savingIndicator"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        visible: listPane.root.isSaving
        size: 14
        Accessible.name: listPane.texts.savingChange
    }
}
