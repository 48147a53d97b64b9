pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Note

// The note's attachments: a card per file, the running upload, adding a file
// from the file chooser, opening in the app's preview (after a download when
// needed), showing a copy in its folder, and deleting after a question.
Item {
    id: tab

    property var note
    property var home
    property var player
    property var detail
    property var tools
    // The main window's root model (RootViewModel): shows the preview.
    property var root: null

    readonly property AttachmentsTabModel model: attachments
    readonly property var t: attachments.texts

    objectName: "noteAttachmentsTab"

    AttachmentsTabModel {
        id: attachments
        tools: tab.tools
        home: tab.home
        onPreviewRequested: (path, title) => { if (tab.root) tab.root.showAttachmentPreview(path, title) }
    }

    // A file dropped anywhere on the tab is added (no highlight while dragging).
    DropArea {
        objectName: "attachmentDropArea"
        anchors.fill: parent
        onDropped: (drop) => {
            if (attachments.drop(drop.urls))
                drop.acceptProposedAction()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 18

        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                PlainText {
                    text: tab.t.title
                    font.pixelSize: Theme.caption
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1
                    color: Theme.colors.secondary
                }
                PlainText {
                    Layout.fillWidth: true
                    text: tab.t.description
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.callout
                    color: Theme.colors.secondary
                }
            }
            PushButton {
                objectName: "addAttachmentButton"
                prominent: true
                text: "+  " + tab.t.add
                enabled: !attachments.isUploading
                Accessible.name: tab.t.add
                onClicked: attachments.chooseFile()
            }
        }

        Rectangle {
            objectName: "uploadBox"
            visible: attachments.isUploading
            Layout.fillWidth: true
            implicitHeight: uploadColumn.implicitHeight + 28
            radius: 10
            color: Theme.colors.inkAt(0.04)
            ColumnLayout {
                id: uploadColumn
                anchors.fill: parent
                anchors.margins: 14
                spacing: 7
                RowLayout {
                    Layout.fillWidth: true
                    PlainText { text: tab.t.uploading; font.pixelSize: Theme.caption; color: Theme.colors.secondary }
                    Item { Layout.fillWidth: true }
                    PlainText {
                        objectName: "uploadPercent"
                        text: attachments.uploadPercentText
                        font.pixelSize: Theme.caption
                        color: Theme.colors.secondary
                    }
                }
                Rectangle {
                    objectName: "uploadProgress"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 4
                    radius: 2
                    color: Theme.colors.inkAt(0.12)
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: tab.t.uploading
                    Rectangle {
                        width: parent.width * attachments.uploadProgress
                        height: parent.height
                        radius: 2
                        color: Theme.colors.accent
                    }
                }
            }
        }

        GridView {
            id: grid
            objectName: "attachmentGrid"
            visible: !attachments.showsEmptyState
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property int columns: Math.max(1, Math.floor((width + 12) / (280 + 12)))
            cellWidth: width / columns
            cellHeight: 82
            clip: true
            model: attachments
            ScrollBar.vertical: ScrollBar {}
            delegate: NoteAttachmentCard {
                width: grid.cellWidth - 12
                height: grid.cellHeight - 12
                texts: tab.t
                onOpenRequested: attachments.open(index)
                onRevealRequested: attachments.reveal(index)
                onDeleteRequested: attachments.askDelete(index)
            }
        }

        ColumnLayout {
            objectName: "attachmentsEmpty"
            visible: attachments.showsEmptyState
            Layout.fillWidth: true
            // A nested layout is only as wide as its widest line: centred in the tab.
            Layout.alignment: Qt.AlignHCenter
            Layout.fillHeight: true
            Layout.topMargin: 50
            Layout.bottomMargin: 50
            spacing: 10
            Item { Layout.fillHeight: true }
            Symbol {
                Layout.alignment: Qt.AlignHCenter
                name: "paperclip"
                size: Theme.largeTitle
                color: Theme.colors.tertiary
            }
            PlainText {
                Layout.alignment: Qt.AlignHCenter
                text: tab.t.emptyTitle
                font.pixelSize: Theme.title3
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            PlainText {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 420
                text: tab.t.emptyMessage
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: Theme.callout
                color: Theme.colors.secondary
            }
            PushButton {
                objectName: "emptyAttachButton"
                Layout.alignment: Qt.AlignHCenter
                text: tab.t.attach
                Accessible.name: text
                onClicked: attachments.chooseFile()
            }
            Item { Layout.fillHeight: true }
        }
    }

    Alert {
        objectName: "deleteAttachmentAlert"
        title: tab.t.deleteTitle
        message: tab.t.deleteMessage
        cancelText: tab.t.cancel
        confirmText: tab.t.delete
        destructive: true
        visible: attachments.hasDeleteCandidate
        onConfirmed: attachments.confirmDelete()
        onCancelled: attachments.cancelDelete()
    }
    Alert {
        objectName: "downloadErrorAlert"
        title: tab.t.downloadFailed
        message: attachments.downloadError
        confirmText: tab.t.ok
        visible: attachments.downloadError.length > 0
        onConfirmed: attachments.dismissError()
        onCancelled: attachments.dismissError()
    }
}
