import QtQuick
import Corvane.Ui

// The recording's title field, bound both ways to the session's title.
Rectangle {
    id: field

    required property var model
    property ThemeColors colors: Theme.colors

    // The field took the keyboard focus (the sheet keeps it in view).
    signal editingStarted()

    implicitHeight: 30
    radius: 6
    color: colors.card
    border.width: 1
    border.color: input.activeFocus ? colors.accent : colors.separator
    opacity: enabled ? 1 : 0.5

    TextInput {
        id: input
        objectName: field.objectName + "Input"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        text: field.model.title
        font.pixelSize: Theme.body
        color: field.colors.primary
        Accessible.name: field.model.texts.titlePlaceholder
        onTextEdited: field.model.title = text
        onActiveFocusChanged: if (activeFocus) field.editingStarted()
        // Committing the title does nothing (Return here never ends a recording).
        Keys.onReturnPressed: (event) => event.accepted = true
        Keys.onEnterPressed: (event) => event.accepted = true
        PlainText {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: input.text === ""
            text: field.model.texts.titlePlaceholder
            font.pixelSize: Theme.body
            color: field.colors.tertiary
        }
    }
}
