import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Note
import Corvane.Tasks

// The sheet that creates a tag and gives it to the note. Create is off while
// the name is blank and while a creation runs.
Sheet {
    id: sheet
    objectName: "newTagSheet"

    required property NoteTagsModel tags
    readonly property var t: tags.texts

    padding: 24
    width: 380
    initialFocus: nameField
    onClosed: tags.cancelNewTag()

    contentItem: ColumnLayout {
        spacing: 18
        PlainText {
            text: sheet.t.sheetTitle
            font.pixelSize: Theme.title2
            font.weight: Font.DemiBold
            color: Theme.colors.primary
        }
        TaskTextField {
            id: nameField
            objectName: "newTagNameField"
            Layout.fillWidth: true
            placeholderText: sheet.t.fieldName
            text: sheet.tags.newTagName
            Accessible.name: sheet.t.fieldName
            onTextEdited: sheet.tags.newTagName = text
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            PushButton {
                objectName: "cancelNewTagButton"
                text: sheet.t.cancel
                Accessible.name: text
                onClicked: sheet.tags.cancelNewTag()
            }
            PushButton {
                objectName: "createTagButton"
                prominent: true
                enabled: sheet.tags.canCreate
                text: sheet.t.create
                Accessible.name: text
                onClicked: sheet.tags.createTag()
            }
        }
    }
}
