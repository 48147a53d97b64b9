import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Note

// The note's body: its heading, a divider, then the growing editor (a text
// note) or the stored text read-only.
ColumnLayout {
    id: body

    required property NoteScreenModel screen
    property bool editable: false

    spacing: 14

    PlainText {
        text: body.screen.bodyHeading
        font.pixelSize: Theme.caption
        font.weight: Font.DemiBold
        font.letterSpacing: 1
        color: Theme.colors.secondary
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.colors.separator
    }
    // Only the one shown is made: the other would follow every change of
    // the text (a hidden editor lays out the whole body again at each key).
    Loader {
        Layout.fillWidth: true
        Layout.minimumHeight: body.editable ? 320 : 0
        active: body.editable
        visible: active
        sourceComponent: TextArea {
            objectName: "noteBodyEditor"
            // Seeded from the draft; the editor's own edits are not echoed back into it.
            text: body.screen.draftText
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            font.pixelSize: 17
            color: Theme.colors.primary
            selectionColor: Theme.colors.accentAt(0.3)
            selectedTextColor: Theme.colors.primary
            placeholderText: body.screen.texts.bodyPlaceholder
            placeholderTextColor: Theme.colors.tertiary
            leftPadding: 5
            rightPadding: 5
            background: null
            Accessible.name: body.screen.texts.bodyPlaceholder
            onTextChanged: body.screen.editText(text)
            // An alert or menu over the page only lends the keyboard: that is not leaving the field.
            EditingFocus.onEditingChanged: body.screen.setTextFocused(EditingFocus.editing)
        }
    }
    Loader {
        Layout.fillWidth: true
        active: !body.editable
        visible: active
        sourceComponent: TextEdit {
            objectName: "noteBodyText"
            text: body.screen.noteText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font.pixelSize: 17
            color: Theme.colors.primary
            selectionColor: Theme.colors.accentAt(0.3)
        }
    }
}
