import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Services
import Corvane.Settings
import Corvane.App

// The settings window: a fixed-size window around the settings view, with
// the updates section in its General tab.
ApplicationWindow {
    id: window
    objectName: "settingsWindow"

    required property MacUpdates updates
    required property MacSettingsWindowModel model

    title: model.texts.windowTitle
    width: 640
    height: 660
    minimumWidth: 640
    maximumWidth: 640
    minimumHeight: 660
    maximumHeight: 660
    color: Theme.colors.background

    SettingsView {
        anchors.fill: parent
        model: window.model
        updatesSection: Component {
            MacUpdateSettings { updates: window.updates }
        }
    }
}
