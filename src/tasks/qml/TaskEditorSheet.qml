import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.Ui
import Corvane.Tasks

// The task editor: title, description, optional reminder, repeat rate. It
// saves through its model and closes when the model says so.
Sheet {
    id: sheet

    required property TaskEditorModel model
    readonly property var t: model.texts

    objectName: "taskEditorSheet"
    padding: 24
    width: 440
    initialFocus: titleField
    onOpened: model.appeared()

    Connections {
        target: sheet.model
        function onCloseRequested() { sheet.close() }
    }

    contentItem: ColumnLayout {
        spacing: 18
        Keys.onEscapePressed: sheet.model.close()

        RowLayout {
            Layout.fillWidth: true
            PlainText {
                text: sheet.model.sheetTitle
                font.pixelSize: Theme.title2
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            Item { Layout.fillWidth: true }
            IconButton {
                objectName: "editorCloseButton"
                symbol: "xmark"
                Accessible.name: sheet.t.cancel
                ToolTip.visible: hovered
                ToolTip.text: sheet.t.cancel
                onClicked: sheet.model.close()
            }
        }
        TaskTextField {
            id: titleField
            objectName: "taskTitleField"
            Layout.fillWidth: true
            placeholderText: sheet.t.titlePlaceholder
            text: sheet.model.title
            font.pixelSize: Theme.body
            color: Theme.colors.primary
            placeholderTextColor: Theme.colors.tertiary
            Accessible.name: sheet.t.titlePlaceholder
            onTextEdited: sheet.model.title = text
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(Math.max(descriptionField.implicitHeight, 2 * 22), 5 * 22)
            TextArea {
                id: descriptionField
                objectName: "taskDescriptionField"
                placeholderText: sheet.t.descriptionPlaceholder
                text: sheet.model.details
                wrapMode: TextArea.Wrap
                font.pixelSize: Theme.body
                color: Theme.colors.primary
                placeholderTextColor: Theme.colors.tertiary
                Accessible.name: sheet.t.descriptionPlaceholder
                onTextChanged: if (text !== sheet.model.details) sheet.model.details = text
            }
        }
        RowLayout {
            Layout.fillWidth: true
            PlainText { text: sheet.t.reminder; font.pixelSize: Theme.body; color: Theme.colors.primary }
            Item { Layout.fillWidth: true }
            Toggle {
                objectName: "reminderSwitch"
                checked: sheet.model.hasReminder
                Accessible.name: sheet.t.reminder
                onToggled: sheet.model.hasReminder = checked
            }
        }
        RowLayout {
            objectName: "reminderFields"
            visible: sheet.model.hasReminder
            spacing: 8
            PlainText { text: sheet.t.setReminder; font.pixelSize: Theme.body; color: Theme.colors.primary }
            Item { Layout.fillWidth: true }
            TaskTextField {
                objectName: "reminderDateField"
                text: sheet.model.reminderDateText
                inputMask: "9999-99-99"
                font.pixelSize: Theme.body
                color: Theme.colors.primary
                Accessible.name: sheet.t.setReminder
                onTextEdited: sheet.model.setReminderDateText(text)
            }
            TaskTextField {
                objectName: "reminderTimeField"
                text: sheet.model.reminderTimeText
                inputMask: "99:99"
                font.pixelSize: Theme.body
                color: Theme.colors.primary
                Accessible.name: sheet.t.setReminder
                onTextEdited: sheet.model.setReminderTimeText(text)
            }
        }
        RowLayout {
            objectName: "reminderIncompleteLabel"
            visible: sheet.model.reminderIncomplete
            Layout.fillWidth: true
            Symbol { name: "exclamationmark.triangle"; size: Theme.callout; color: Theme.colors.destructive }
            PlainText {
                Layout.fillWidth: true
                text: sheet.t.reminderIncomplete
                wrapMode: Text.Wrap
                font.pixelSize: Theme.callout
                color: Theme.colors.destructive
            }
        }
        RowLayout {
            objectName: "notificationsWarning"
            visible: sheet.model.showsNotificationsWarning
            Layout.fillWidth: true
            Symbol { name: "bell.slash"; size: Theme.callout; color: Theme.colors.destructive }
            PlainText {
                Layout.fillWidth: true
                text: sheet.t.notificationsOff
                wrapMode: Text.Wrap
                font.pixelSize: Theme.callout
                color: Theme.colors.destructive
            }
            PushButton {
                objectName: "openNotificationSettings"
                text: sheet.t.openSettings
                onClicked: sheet.model.openNotificationSettings()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            PlainText { text: sheet.t.repeat; font.pixelSize: Theme.body; color: Theme.colors.primary }
            Item { Layout.fillWidth: true }
            Picker {
                objectName: "repeatPicker"
                model: sheet.model.repeatTitles
                currentIndex: sheet.model.repeatIndex
                displayText: currentIndex < 0 ? "" : currentText
                Accessible.name: sheet.t.repeat
                onActivated: index => sheet.model.repeatIndex = index
            }
        }
        RowLayout {
            objectName: "saveFailedLabel"
            visible: sheet.model.saveFailed
            Layout.fillWidth: true
            Symbol { name: "exclamationmark.triangle"; size: Theme.callout; color: Theme.colors.destructive }
            PlainText {
                Layout.fillWidth: true
                text: sheet.t.saveFailed
                wrapMode: Text.Wrap
                font.pixelSize: Theme.callout
                color: Theme.colors.destructive
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            PushButton {
                objectName: "editorCancelButton"
                text: sheet.t.cancel
                onClicked: sheet.model.close()
            }
            Spinner { visible: sheet.model.isSaving; size: 14 }
            PushButton {
                objectName: "editorConfirmButton"
                prominent: true
                text: sheet.model.confirmTitle
                enabled: sheet.model.canSave
                onClicked: sheet.model.save()
            }
        }
    }
}
