import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Settings

// General: appearance, permissions, meeting detection, keyboard shortcuts, updates.
ColumnLayout {
    id: tab

    required property SettingsWindowModel model
    property Component meetingDetectionPane: null
    property Component updatesSection: null
    readonly property var t: model.texts

    Layout.fillWidth: true
    spacing: 18

    SettingsSection {
        header: tab.t.appearance
        RowLayout {
            objectName: "appearancePicker"
            spacing: 0
            Repeater {
                model: tab.model.appearanceTitles
                delegate: RowButton {
                    id: segment
                    required property string modelData
                    required property int index
                    objectName: "appearance" + index
                    cornerRadius: 6
                    Accessible.name: modelData
                    Accessible.checked: tab.model.appearance === index
                    onClicked: tab.model.appearance = index
                    background: Rectangle {
                        radius: 6
                        color: tab.model.appearance === segment.index ? Theme.colors.accent : Theme.colors.inkAt(0.06)
                    }
                    contentItem: PlainText {
                        leftPadding: 16
                        rightPadding: 16
                        topPadding: 5
                        bottomPadding: 5
                        text: segment.modelData
                        font.pixelSize: Theme.callout
                        color: tab.model.appearance === segment.index ? "white" : Theme.colors.primary
                    }
                }
            }
        }
        SettingsCaption { text: tab.t.appearanceCaption }
    }

    SettingsSection {
        header: tab.t.permissions
        SettingsRow {
            title: tab.t.notifications
            Toggle {
                objectName: "notificationsSwitch"
                checked: tab.model.notificationsOn
                enabled: tab.model.notificationsKnown
                Accessible.name: tab.t.notifications
                // The switch follows the recorded status, not the click.
                onToggled: { tab.model.toggleNotifications(); checked = Qt.binding(() => tab.model.notificationsOn) }
            }
        }
        Repeater {
            model: tab.model.permissionRows
            delegate: SettingsRow {
                id: permission
                required property var modelData
                required property int index
                title: modelData.title
                PushButton {
                    objectName: "permissionButton" + permission.index
                    text: permission.modelData.status
                    enabled: permission.modelData.enabled
                    onClicked: tab.model.handlePermission(permission.index)
                }
            }
        }
        SettingsCaption { text: tab.t.permissionsCaption }
        SettingsCaption { text: tab.t.systemAudioInfo }
    }

    Loader {
        Layout.fillWidth: true
        active: tab.meetingDetectionPane !== null
        visible: active
        sourceComponent: tab.meetingDetectionPane
    }

    SettingsSection {
        header: tab.t.keyboardShortcuts
        Repeater {
            model: tab.model.shortcutRows
            delegate: SettingsRow {
                id: shortcut
                required property var modelData
                title: modelData.title
                PlainText { text: shortcut.modelData.keys; font.pixelSize: Theme.body; color: Theme.colors.secondary }
            }
        }
    }

    Loader {
        Layout.fillWidth: true
        active: tab.updatesSection !== null
        visible: active
        sourceComponent: tab.updatesSection
    }
}
