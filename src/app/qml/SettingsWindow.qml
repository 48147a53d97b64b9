import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Services
import Corvane.App

// The settings window. Its sections come with the settings screens; until
// then it holds the updates section.
ApplicationWindow {
    id: window
    objectName: "settingsWindow"

    required property MacUpdates updates

    title: LanguageManager.text("mac.settings.title", "Settings", LanguageManager.revision)
    width: 620
    height: 460
    color: Theme.colors.background

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 18
        Text {
            objectName: "placeholderName"
            text: "Settings"
            font.pixelSize: Theme.title2
            font.bold: true
            color: Theme.colors.secondary
        }
        MacUpdateSettings {
            Layout.fillWidth: true
            updates: window.updates
        }
        Item { Layout.fillHeight: true }
    }
}
