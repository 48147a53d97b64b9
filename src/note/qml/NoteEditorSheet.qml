import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Tasks
import Corvane.Note

// The note editor: a new text note (no note given) or an existing note's
// title and body. It saves through the home model and closes on success;
// otherwise it shows why under the form.
Sheet {
    id: sheet
    objectName: "noteEditorSheet"

    // The note to edit; none for a new note.
    property var note: null
    property var home: null

    readonly property alias editor: editorModel
    readonly property var t: editorModel.texts

    padding: 24
    width: 600
    height: 460
    closePolicy: editorModel.saving ? Popup.NoAutoClose : Popup.CloseOnEscape
    initialFocus: titleField
    onOpened: editorModel.appeared()

    NoteEditorModel {
        id: editorModel
        home: sheet.home
        note: sheet.note
        onCloseRequested: sheet.close()
    }

    contentItem: ColumnLayout {
        spacing: 16
        Keys.onReturnPressed: event => { event.accepted = true; editorModel.save() }
        PlainText {
            text: editorModel.heading
            font.pixelSize: Theme.title2
            font.weight: Font.Bold
            color: Theme.colors.primary
        }
        TaskTextField {
            id: titleField
            objectName: "noteTitleField"
            Layout.fillWidth: true
            placeholderText: sheet.t.titlePlaceholder
            text: editorModel.title
            Accessible.name: sheet.t.titlePlaceholder
            onTextEdited: editorModel.title = text
            onAccepted: editorModel.save()
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            background: Rectangle { color: "transparent"; border.width: 1; border.color: Theme.colors.separator }
            TextArea {
                objectName: "noteBodyField"
                text: editorModel.text
                wrapMode: TextArea.Wrap
                font.pixelSize: Theme.body
                color: Theme.colors.primary
                selectionColor: Theme.colors.accentAt(0.35)
                Accessible.name: sheet.t.content
                onTextChanged: if (text !== editorModel.text) editorModel.text = text
            }
        }
        PlainText {
            objectName: "noteEditorError"
            Layout.fillWidth: true
            visible: editorModel.hasError
            text: editorModel.error
            font.pixelSize: Theme.callout
            color: Theme.colors.destructive
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            PushButton {
                objectName: "cancelNoteEditorButton"
                text: sheet.t.cancel
                enabled: !editorModel.saving
                Accessible.name: text
                onClicked: editorModel.cancel()
            }
            PushButton {
                objectName: "saveNoteButton"
                prominent: true
                enabled: editorModel.canSave
                text: editorModel.saving ? "" : sheet.t.save
                Accessible.name: sheet.t.save
                onClicked: editorModel.save()
                Spinner {
                    anchors.centerIn: parent
                    visible: editorModel.saving
                    color: Theme.colors.onAccent
                }
            }
        }
    }
}
