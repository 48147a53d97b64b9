import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Settings
import Corvane.Meetings

// The meeting detection section of the settings window's General tab.
SettingsSection {
    id: pane

    required property MeetingDetectionSettingsModel model
    readonly property var t: model.texts

    objectName: "meetingDetectionSettings"
    header: t.header

    SettingsRow {
        title: pane.t.toggle
        Toggle {
            objectName: "meetingDetectionSwitch"
            checked: pane.model.enabled
            Accessible.name: pane.t.toggle
            onToggled: pane.model.enabled = checked
        }
    }
    SettingsCaption { text: pane.t.caption }
    RowLayout {
        objectName: "meetingBrowserHint"
        visible: pane.model.browserHintVisible
        Layout.fillWidth: true
        spacing: 8
        SettingsCaption { text: pane.t.browserHint }
        PushButton {
            objectName: "meetingCheckAgain"
            text: pane.t.checkAgain
            onClicked: pane.model.checkAgain()
        }
    }
    SettingsRow {
        objectName: "meetingSnoozeRow"
        visible: pane.model.snoozeVisible
        title: pane.model.snoozeText
        PushButton {
            objectName: "meetingResume"
            text: pane.t.resume
            onClicked: pane.model.resume()
        }
    }
    Repeater {
        model: pane.model.ignoredRows
        delegate: SettingsRow {
            id: ignored
            required property var modelData
            required property int index
            objectName: "meetingIgnored" + index
            title: modelData.title
            PushButton {
                objectName: "meetingDetectAgain" + ignored.index
                text: pane.t.detectAgain
                Accessible.name: pane.t.detectAgain + " " + ignored.modelData.title
                onClicked: pane.model.detectAgain(ignored.modelData.key)
            }
        }
    }
}
