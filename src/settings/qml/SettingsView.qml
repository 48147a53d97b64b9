import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Settings

// The settings window's content: five tabs, the error banner, the busy card
// and the sign-out and delete-account confirmations. Pages that other areas
// provide come in as components (null: the tab says it is not available yet).
Rectangle {
    id: view

    required property SettingsWindowModel model
    property Component dictationPage: null
    property Component meetingDetectionPane: null
    property Component updatesSection: null
    readonly property var t: model.texts

    objectName: "settingsView"
    implicitWidth: 640
    implicitHeight: 660
    color: Theme.colors.background

    Component.onCompleted: model.appeared()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Tab bar.
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            Layout.bottomMargin: 8
            spacing: 4
            Repeater {
                model: view.model.tabs
                delegate: RowButton {
                    id: tab
                    required property var modelData
                    required property int index
                    objectName: "settingsTab" + index
                    cornerRadius: 8
                    Accessible.name: modelData.title
                    Accessible.role: Accessible.PageTab
                    Accessible.checked: view.model.selection === index
                    onClicked: view.model.selection = index
                    background: Rectangle {
                        radius: 8
                        color: view.model.selection === tab.index ? Theme.colors.inkAt(0.08) : "transparent"
                    }
                    contentItem: ColumnLayout {
                        spacing: 3
                        Symbol {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.topMargin: 6
                            name: tab.modelData.symbol
                            size: Theme.title3
                            color: view.model.selection === tab.index ? Theme.colors.accent : Theme.colors.secondary
                        }
                        PlainText {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.leftMargin: 10
                            Layout.rightMargin: 10
                            Layout.bottomMargin: 6
                            text: tab.modelData.title
                            font.pixelSize: Theme.caption
                            color: view.model.selection === tab.index ? Theme.colors.primary : Theme.colors.secondary
                        }
                    }
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.colors.separator }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: view.model.selection

            SettingsForm {
                objectName: "generalTab"
                GeneralTab { model: view.model; meetingDetectionPane: view.meetingDetectionPane; updatesSection: view.updatesSection }
            }
            SettingsForm {
                objectName: "dictationTab"
                Loader {
                    Layout.fillWidth: true
                    active: view.dictationPage !== null
                    sourceComponent: view.dictationPage
                }
                PlainText {
                    visible: view.dictationPage === null
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: view.t.notAvailable
                    font.pixelSize: Theme.callout
                    color: Theme.colors.secondary
                }
            }
            SettingsForm {
                objectName: "aiTab"
                AiPreferencesTab { model: view.model }
            }
            SettingsForm {
                objectName: "accountTab"
                AccountTab { model: view.model }
            }
            SettingsForm {
                objectName: "supportTab"
                SupportTab { model: view.model }
            }
        }

        // Error banner.
        RowLayout {
            objectName: "errorBanner"
            visible: view.model.error !== ""
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 10
            Symbol { name: "exclamationmark.triangle"; size: Theme.body; color: Theme.colors.destructive }
            TextEdit {
                objectName: "errorText"
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: view.model.error
                font.pixelSize: Theme.callout
                color: Theme.colors.primary
            }
            PushButton { objectName: "dismissErrorButton"; text: view.t.dismiss; onClicked: view.model.dismissError() }
            PushButton { objectName: "refreshAccountButton"; text: view.t.refreshAccount; onClicked: view.model.refreshAccount() }
        }
    }

    // Busy card.
    Rectangle {
        objectName: "busyCard"
        visible: view.model.busy
        anchors.centerIn: parent
        width: busyRow.implicitWidth + 48
        height: busyRow.implicitHeight + 48
        radius: 16
        color: Theme.colors.glassFill
        border.width: 1
        border.color: Theme.colors.glassBorder
        SoftShadow { z: -1; anchors.fill: parent; radius: 16; blur: 12; offsetY: 4; color: Theme.colors.blackAt(0.12) }
        RowLayout {
            id: busyRow
            anchors.centerIn: parent
            spacing: 10
            Spinner { size: 16 }
            PlainText { text: view.t.updating; font.pixelSize: Theme.callout; color: Theme.colors.primary }
        }
    }

    Alert {
        objectName: "signOutAlert"
        title: view.t.signOutTitle
        message: view.model.signOutMessage
        confirmText: view.t.signOut
        cancelText: view.t.cancel
        destructive: true
        visible: view.model.confirmSignOut
        onConfirmed: view.model.confirmEnding()
        onCancelled: view.model.cancelConfirmation()
    }
    Alert {
        objectName: "deleteAccountAlert"
        title: view.t.deleteTitle
        message: view.t.deleteMessage
        confirmText: view.t.deleteAccount
        cancelText: view.t.cancel
        destructive: true
        visible: view.model.confirmDelete
        onConfirmed: view.model.confirmEnding()
        onCancelled: view.model.cancelConfirmation()
    }
}
