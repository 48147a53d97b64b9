import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Settings

// AI Preferences: the account's automatic-generation switches, kept on the backend.
ColumnLayout {
    id: tab

    required property SettingsWindowModel model
    readonly property var t: model.texts

    Layout.fillWidth: true
    spacing: 18

    SettingsSection {
        header: tab.t.aiHeader
        footer: tab.t.aiFooter
        OfflineNotice {
            objectName: "aiOfflineNotice"
            Layout.fillWidth: true
            visible: tab.model.showsOfflineNotice
            offline: tab.model.showsOfflineNotice
            text: tab.t.offlineAccount
        }
        PlainText {
            objectName: "aiStateText"
            visible: tab.model.aiState !== "rows"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: tab.model.aiState === "signedOut" ? tab.t.aiSignIn : tab.t.aiLoading
            font.pixelSize: Theme.body
            color: Theme.colors.secondary
        }
        Repeater {
            model: tab.model.aiRows
            delegate: RowLayout {
                id: preference
                required property var modelData
                required property int index
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    PlainText { text: preference.modelData.title; font.pixelSize: Theme.body; color: Theme.colors.primary }
                    PlainText {
                        Layout.fillWidth: true
                        text: preference.modelData.description
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.caption
                        color: Theme.colors.secondary
                    }
                }
                Toggle {
                    objectName: "aiSwitch" + preference.index
                    checked: preference.modelData.value
                    enabled: tab.model.aiTogglesEnabled
                    Accessible.name: preference.modelData.title
                    // The switch moves only when the account says so.
                    onToggled: {
                        tab.model.setPreference(preference.modelData.field, checked)
                        checked = Qt.binding(() => preference.modelData.value)
                    }
                }
            }
        }
    }
}
