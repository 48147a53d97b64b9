import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Services
import Corvane.Settings
import Corvane.App
import Corvane.DictationUi
import Corvane.Meetings

// The settings window: a fixed-size window around the settings view, with
// the meeting detection and updates sections in its General tab and the
// dictation page in its Dictation tab (each only when the app has its model).
ApplicationWindow {
    id: window
    objectName: "settingsWindow"

    required property Updates updates
    required property SettingsWindowModel model
    property DictationSettingsViewModel dictationSettings: null
    property MeetingDetectionSettingsModel meetingDetectionSettings: null

    title: model.texts.windowTitle
    width: 640
    height: 660
    minimumWidth: 640
    maximumWidth: 640
    minimumHeight: 660
    maximumHeight: 660
    color: Theme.colors.background

    // A language change builds the view again, so every text it shows is
    // read in the new language.
    Loader {
        id: content
        objectName: "settingsContent"
        anchors.fill: parent
        sourceComponent: SettingsView {
            model: window.model
            updatesSection: Component {
                UpdateSettings { updates: window.updates }
            }
            dictationPage: window.dictationSettings ? dictationComponent : null
            meetingDetectionPane: window.meetingDetectionSettings ? meetingComponent : null
        }
        Connections {
            target: LanguageManager
            function onRetranslate() {
                content.active = false
                content.active = true
            }
        }
    }

    Component {
        id: dictationComponent
        DictationSettingsPage { model: window.dictationSettings }
    }
    Component {
        id: meetingComponent
        MeetingDetectionSettings { model: window.meetingDetectionSettings }
    }
}
