pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Tasks

// Add Task: pick the note the task belongs to, then fill in the task editor.
Sheet {
    id: sheet

    required property CreateTaskModel model
    readonly property var t: model.texts

    objectName: "createTaskSheet"
    padding: 24
    width: 460
    // The task form takes its place while it is open; the choice comes back when it is cancelled.
    dim: sheet.model.showsChoice
    Binding {
        target: sheet.background
        property: "opacity"
        value: sheet.model.showsChoice ? 1 : 0
    }
    initialFocus: search

    Connections {
        target: sheet.model
        function onCloseRequested() { sheet.close() }
    }

    contentItem: ColumnLayout {
        opacity: sheet.model.showsChoice ? 1 : 0
        spacing: 18
        Keys.onReturnPressed: if (sheet.model.canContinue) sheet.model.continueToEditor()
        Keys.onEnterPressed: if (sheet.model.canContinue) sheet.model.continueToEditor()

        PlainText {
            text: sheet.t.title
            font.pixelSize: Theme.title2
            font.weight: Font.DemiBold
            color: Theme.colors.primary
        }
        PlainText {
            Layout.fillWidth: true
            text: sheet.t.subtitle
            wrapMode: Text.Wrap
            font.pixelSize: Theme.body
            color: Theme.colors.secondary
        }
        TaskTextField {
            id: search
            objectName: "noteSearchField"
            Layout.fillWidth: true
            placeholderText: sheet.t.searchNotes
            text: sheet.model.search
            font.pixelSize: Theme.body
            color: Theme.colors.primary
            placeholderTextColor: Theme.colors.tertiary
            Accessible.name: sheet.t.searchNotes
            onTextEdited: sheet.model.search = text
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 240
            radius: 8
            color: Theme.colors.card
            border.width: 1
            border.color: Theme.colors.separator

            ListView {
                id: notes
                objectName: "noteChoices"
                anchors.fill: parent
                anchors.margins: 4
                clip: true
                model: sheet.model
                activeFocusOnTab: true
                keyNavigationEnabled: true
                Accessible.role: Accessible.List
                delegate: RowButton {
                    id: choice
                    required property string noteID
                    required property string title
                    required property bool selected
                    objectName: "noteChoice_" + title
                    width: ListView.view.width
                    cornerRadius: 6
                    Accessible.name: title
                    Accessible.checked: selected
                    onClicked: sheet.model.selectedNoteID = noteID
                    background: Rectangle {
                        radius: 6
                        color: choice.selected ? Theme.colors.accentAt(0.18) : "transparent"
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        Symbol { Layout.leftMargin: 10; name: "doc.text"; size: Theme.body; color: Theme.colors.accent }
                        PlainText {
                            Layout.fillWidth: true
                            Layout.topMargin: 7
                            Layout.bottomMargin: 7
                            Layout.rightMargin: 10
                            text: choice.title
                            elide: Text.ElideRight
                            font.pixelSize: Theme.body
                            color: Theme.colors.primary
                        }
                    }
                }
            }
            ColumnLayout {
                objectName: "noNotesOverlay"
                visible: sheet.model.noNotes
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 8
                Symbol { Layout.alignment: Qt.AlignHCenter; name: "doc.text"; size: Theme.title; color: Theme.colors.tertiary }
                PlainText {
                    Layout.alignment: Qt.AlignHCenter
                    text: sheet.t.noNotesTitle
                    font.pixelSize: Theme.body
                    font.weight: Font.DemiBold
                    color: Theme.colors.primary
                }
                PlainText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: sheet.t.noNotesMessage
                    font.pixelSize: Theme.callout
                    color: Theme.colors.secondary
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            PushButton {
                objectName: "createCancelButton"
                text: sheet.t.cancel
                onClicked: sheet.model.cancel()
            }
            Item { Layout.fillWidth: true }
            PushButton {
                objectName: "continueButton"
                prominent: true
                text: sheet.t.continue
                enabled: sheet.model.canContinue
                onClicked: sheet.model.continueToEditor()
            }
        }
    }

    // The task editor over this sheet while the model has one.
    property QtObject editorSheet: null
    Connections {
        target: sheet.model
        function onEditorChanged() {
            if (sheet.model.editor && !sheet.editorSheet) {
                sheet.editorSheet = editorComponent.createObject(sheet.contentItem, { model: sheet.model.editor })
                sheet.editorSheet.closed.connect(sheet.model.closeEditor)
                sheet.editorSheet.open()
            } else if (!sheet.model.editor && sheet.editorSheet) {
                sheet.editorSheet.destroy()
                sheet.editorSheet = null
            }
        }
    }
    Component { id: editorComponent; TaskEditorSheet {} }
}
