import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.AskAI
import Corvane.Note
import Corvane.Study

// One note's page: header, then the title block, section tabs and the
// selected section (or the locked state), the floating player over the
// bottom, and the side pane. Every rule lives in `screen`.
Rectangle {
    id: page
    objectName: "mac.note.detail"

    property var root: null
    readonly property alias screen: screen
    readonly property var texts: screen.texts
    // The tabs that scroll their own list fill what the page shows.
    readonly property real listTabHeight: Math.max(320, scroll.availableHeight - 46)

    color: Theme.colors.background

    NoteScreenModel {
        id: screen
        home: page.root ? page.root.home : null
        root: page.root
        openInspectorOnAppear: page.root ? page.root.currentInspector : ""
        pageWidth: page.width
        headerWidths: header.widths
    }
    Component.onCompleted: screen.appear()
    Component.onDestruction: screen.leave()

    WindowKeyMonitor {
        onKeyPressed: key => {
            if (screen.handleKey(key))
                accept()
        }
    }
    Shortcut { sequence: "Ctrl+["; onActivated: screen.back() }
    Shortcut { sequence: "Ctrl+1"; enabled: screen.isReadable; onActivated: screen.selectTabAt(0) }
    Shortcut { sequence: "Ctrl+2"; enabled: screen.isReadable; onActivated: screen.selectTabAt(1) }
    Shortcut { sequence: "Ctrl+3"; enabled: screen.isReadable; onActivated: screen.selectTabAt(2) }
    Shortcut { sequence: "Ctrl+4"; enabled: screen.isReadable; onActivated: screen.selectTabAt(3) }
    Shortcut { sequence: "Ctrl+5"; enabled: screen.isReadable; onActivated: screen.selectTabAt(4) }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            id: mainColumn
            objectName: "noteMainColumn"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            NoteHeader {
                id: header
                Layout.fillWidth: true
                screen: screen
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.colors.separator
            }

            // The section area.
            Item {
                id: sectionArea
                objectName: "noteSectionArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: screen.isReadable

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    ColumnLayout {
                        id: topBlock
                        Layout.alignment: Qt.AlignHCenter
                        Layout.fillWidth: true
                        Layout.maximumWidth: Math.min(980, sectionArea.width - 108)
                        Layout.topMargin: 38
                        spacing: 28

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 12

                            TextField {
                                id: titleField
                                objectName: "noteTitleField"
                                visible: !screen.isTrashed
                                Layout.fillWidth: true
                                text: screen.draftTitle
                                placeholderText: page.texts.titlePlaceholder
                                placeholderTextColor: Theme.colors.tertiary
                                font.pixelSize: 40
                                font.weight: Font.Bold
                                // Unless it is being edited, the title shows elided over the field.
                                color: activeFocus ? Theme.colors.primary : "transparent"
                                selectByMouse: true
                                padding: 0
                                background: null
                                // Never drawn past its edge.
                                clip: true
                                Accessible.name: page.texts.titlePlaceholder
                                onTextEdited: screen.editTitle(text)
                                onAccepted: screen.saveDraftsNow()
                                onActiveFocusChanged: if (!activeFocus) ensureVisible(0)
                                // An alert or menu over the page only lends the keyboard: that is not leaving the field.
                                EditingFocus.onEditingChanged: screen.setTitleFocused(EditingFocus.editing)
                                // Unless it is being edited, a title wider than the column shows its start.
                                onWidthChanged: if (!activeFocus) ensureVisible(0)
                                onTextChanged: if (!activeFocus) ensureVisible(0)

                                PlainText {
                                    objectName: "noteTitleShown"
                                    visible: !titleField.activeFocus
                                    anchors.fill: parent
                                    text: screen.shownDraftTitle
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    verticalAlignment: Text.AlignVCenter
                                    font: titleField.font
                                    color: Theme.colors.primary
                                }
                            }
                            TextEdit {
                                objectName: "noteTitleText"
                                visible: screen.isTrashed
                                Layout.fillWidth: true
                                text: screen.title
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.Wrap
                                font.pixelSize: 40
                                font.weight: Font.Bold
                                font.letterSpacing: -1
                                color: Theme.colors.primary
                            }
                            RowLayout {
                                objectName: "noteMetadataLine"
                                Layout.fillWidth: true
                                spacing: 8
                                PlainText {
                                    text: screen.dateText
                                    font.pixelSize: Theme.callout
                                    color: Theme.colors.secondary
                                }
                                PlainText {
                                    visible: screen.durationText !== ""
                                    text: page.texts.separator + "  " + screen.durationText
                                    font.pixelSize: Theme.callout
                                    color: Theme.colors.secondary
                                }
                                PlainText {
                                    text: page.texts.separator
                                    font.pixelSize: Theme.callout
                                    color: Theme.colors.secondary
                                }
                                NoteTagsRow {
                                    // A long tag name gives way before the line leaves the column.
                                    Layout.fillWidth: true
                                    Layout.maximumWidth: implicitWidth
                                    visible: screen.showsTagMenu
                                    home: screen.home
                                    player: screen.player
                                    detail: screen.detail
                                    tools: screen.tools
                                }
                            }
                            RowLayout {
                                objectName: "noteDraftNotice"
                                visible: screen.draftNotice !== ""
                                Layout.fillWidth: true
                                spacing: 6
                                Symbol {
                                    name: "exclamationmark.triangle"
                                    size: Theme.callout
                                    color: Theme.colors.warning
                                }
                                PlainText {
                                    Layout.fillWidth: true
                                    text: screen.draftNotice
                                    wrapMode: Text.Wrap
                                    font.pixelSize: Theme.callout
                                    color: Theme.colors.secondary
                                }
                            }
                        }
                        NoteTabBar {
                            Layout.fillWidth: true
                            // Never wider than the column, so that it scrolls inside it.
                            Layout.maximumWidth: Math.min(980, sectionArea.width - 108)
                            screen: screen
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        implicitHeight: 1
                        color: Theme.colors.separator
                    }
                    ScrollView {
                        id: scroll
                        objectName: "noteSectionScroll"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        contentWidth: availableWidth
                        clip: true

                        Item {
                            width: scroll.availableWidth
                            implicitHeight: content.implicitHeight + 30 + screen.contentBottomPadding

                            ColumnLayout {
                                id: content
                                y: 30
                                x: (parent.width - width) / 2
                                width: Math.min(980, parent.width - 108)
                                spacing: 16

                                // Note.
                                NoteBody {
                                    Layout.fillWidth: true
                                    visible: screen.selectedTabName === "Note" && screen.noteTabState !== "empty"
                                    screen: screen
                                    editable: screen.noteTabState === "editor"
                                }
                                NoteEmptyState {
                                    objectName: "noteEmptyNote"
                                    Layout.fillWidth: true
                                    visible: screen.selectedTabName === "Note" && screen.noteTabState === "empty"
                                    symbol: "doc.text"
                                    title: page.texts.emptyNote
                                }

                                // Summary.
                                Loader {
                                    Layout.fillWidth: true
                                    active: screen.selectedTabName === "Summary" && screen.summaryTabState === "content"
                                    visible: active
                                    sourceComponent: NoteSummaryTab {
                                        home: screen.home
                                        player: screen.player
                                        detail: screen.detail
                                        tools: screen.tools
                                        copiedItemID: screen.copiedItemID
                                        onItemCopied: itemId => screen.showCopied(itemId)
                                    }
                                }
                                NoteEmptyState {
                                    objectName: "noteSummaryState"
                                    Layout.fillWidth: true
                                    visible: screen.selectedTabName === "Summary" && screen.summaryTabState !== "content"
                                    loading: screen.summaryTabState === "loading"
                                    symbol: "sparkles"
                                    title: loading ? page.texts.loading : page.texts.noSummary
                                    message: loading ? "" : page.texts.noSummaryMessage
                                }

                                // Transcript.
                                Loader {
                                    Layout.fillWidth: true
                                    active: screen.selectedTabName === "Transcript" && screen.transcriptTabState === "content"
                                    visible: active
                                    sourceComponent: NoteTranscriptTab {
                                        implicitHeight: page.listTabHeight
                                        home: screen.home
                                        player: screen.player
                                        detail: screen.detail
                                        tools: screen.tools
                                        hasAudio: screen.hasAudio
                                        bottomInset: screen.showsPlayer ? 100 : 16
                                        copiedItemID: screen.copiedItemID
                                        onItemCopied: itemId => screen.showCopied(itemId)
                                    }
                                }
                                NoteBody {
                                    Layout.fillWidth: true
                                    visible: screen.selectedTabName === "Transcript" && screen.transcriptTabState === "body"
                                    screen: screen
                                }
                                NoteEmptyState {
                                    objectName: "noteTranscriptState"
                                    Layout.fillWidth: true
                                    visible: screen.selectedTabName === "Transcript"
                                             && (screen.transcriptTabState === "loading" || screen.transcriptTabState === "empty")
                                    loading: screen.transcriptTabState === "loading"
                                    symbol: "quote.bubble"
                                    title: loading ? page.texts.loading : page.texts.noTranscript
                                    message: loading ? "" : page.texts.noTranscriptMessage
                                }

                                // Crafts, tasks, attachments.
                                Loader {
                                    Layout.fillWidth: true
                                    active: screen.selectedTabName === "Crafts"
                                    visible: active
                                    sourceComponent: NoteCraftsTab {
                                        implicitHeight: page.listTabHeight
                                        home: screen.home
                                        player: screen.player
                                        detail: screen.detail
                                        tools: screen.tools
                                        onCraftOpened: craft => screen.openCraft(craft)
                                        onStudyCraftRequested: craft => screen.openStudyCraft(craft)
                                        onInspectorRequested: screen.openCraftsPane()
                                    }
                                }
                                Loader {
                                    Layout.fillWidth: true
                                    active: screen.selectedTabName === "Tasks"
                                    visible: active
                                    sourceComponent: NoteTasksTab {
                                        implicitHeight: page.listTabHeight
                                        home: screen.home
                                        player: screen.player
                                        detail: screen.detail
                                        tools: screen.tools
                                    }
                                }
                                Loader {
                                    Layout.fillWidth: true
                                    active: screen.selectedTabName === "Attachments"
                                    visible: active
                                    sourceComponent: NoteAttachmentsTab {
                                        implicitHeight: page.listTabHeight
                                        root: page.root
                                        home: screen.home
                                        player: screen.player
                                        detail: screen.detail
                                        tools: screen.tools
                                    }
                                }
                            }
                        }
                    }
                }

                // The floating player over the bottom of the sections.
                Rectangle {
                    objectName: "notePlayerBackdrop"
                    visible: screen.showsPlayer
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: screen.playerBackdropHeight
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.rgba(page.color.r, page.color.g, page.color.b, 0) }
                        GradientStop { position: 0.7; color: Qt.rgba(page.color.r, page.color.g, page.color.b, 0.96) }
                    }
                }
                NoteFloatingPlayer {
                    objectName: "noteFloatingPlayer"
                    visible: screen.showsPlayer
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    home: screen.home
                    player: screen.player
                    detail: screen.detail
                    tools: screen.tools
                }
            }

            NoteEmptyState {
                objectName: "noteLockedState"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !screen.isReadable
                symbol: "lock"
                title: page.texts.locked
                message: page.texts.lockedSubtitle
                actionText: page.texts.unlock
                onActionClicked: screen.unlock()
            }
        }

        Rectangle {
            visible: screen.showsInspector
            Layout.fillHeight: true
            implicitWidth: 1
            color: Theme.colors.separator
        }
        Rectangle {
            id: inspectorPane
            objectName: "noteInspectorPane"
            visible: screen.showsInspector
            Layout.fillHeight: true
            Layout.minimumWidth: screen.sidePaneWidth
            Layout.preferredWidth: screen.sidePaneWidth
            Layout.maximumWidth: screen.sidePaneWidth
            color: Theme.colors.card

            Loader {
                objectName: "noteAskAIPane"
                anchors.fill: parent
                active: screen.showsInspector && screen.activeInspector === "askAI"
                sourceComponent: AskAIView {
                    id: askAIView
                    // Made for this opening of the pane and ended with it.
                    screen: AskAIScreens.notePanel(page.root, page.screen.noteID, askAIView)
                    onCloseRequested: page.screen.closeInspector()
                }
            }
            Loader {
                objectName: "noteCraftsPane"
                anchors.fill: parent
                active: screen.showsInspector && screen.activeInspector === "crafts"
                sourceComponent: NoteCraftsSidePane {
                    home: screen.home
                    player: screen.player
                    detail: screen.detail
                    tools: screen.tools
                    connectivity: page.root ? page.root.connectivity : null
                    onCraftOpened: craft => screen.openCraft(craft)
                    onStudyCraftRequested: craft => screen.openStudyCraft(craft)
                    onCloseRequested: screen.closeInspector()
                }
            }
        }
    }

    // Presentations.
    NoteSharePopover {
        parent: header.shareAnchor
        visible: screen.showingShare
        home: screen.home
        player: screen.player
        detail: screen.detail
        tools: screen.tools
        connectivity: page.root ? page.root.connectivity : null
        onClosed: screen.showingShare = false
    }
    // A quiz or flashcards craft, studied in its own sheet (made for each opening).
    Loader {
        objectName: "noteStudySheetLoader"
        active: screen.studySheet !== null
        sourceComponent: Item {
            StudyCraftSheet {
                model: screen.studySheet
                Component.onCompleted: open()
                onClosed: screen.closeStudySheet()
            }
        }
    }
    CraftDetailSheet {
        visible: screen.selectedCraft !== null
        craft: screen.selectedCraft
        home: screen.home
        player: screen.player
        detail: screen.detail
        tools: screen.tools
        onClosed: screen.closeCraft()
        onDismissed: screen.closeCraft()
    }
    Alert {
        objectName: "noteToolsErrorAlert"
        title: page.texts.error
        message: screen.toolsError
        confirmText: page.texts.ok
        visible: screen.toolsErrorVisible
        onConfirmed: screen.dismissToolsError()
        onCancelled: screen.dismissToolsError()
    }
    Alert {
        objectName: "notePermanentDeleteAlert"
        title: page.texts.deleteTitle
        message: page.texts.deleteMessage
        cancelText: page.texts.cancel
        confirmText: page.texts.deletePermanently
        destructive: true
        visible: screen.confirmPermanentDelete
        onConfirmed: screen.confirmDelete()
        onCancelled: screen.cancelDelete()
    }
}
