import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Services
import Corvane.App

// The updates section of the settings window.
ColumnLayout {
    id: section
    objectName: "updateSettings"

    required property Updates updates

    function tr(key, fallback) { return LanguageManager.text(key, fallback, LanguageManager.revision) }

    spacing: 8
    Component.onCompleted: updates.refreshAutomaticDownloads()

    PlainText {
        text: section.tr("mac.update.section", "Updates")
        font.pixelSize: Theme.headline
        font.bold: true
        color: Theme.colors.primary
    }
    Toggle {
        objectName: "automaticSwitch"
        text: section.tr("mac.update.automatic", "Automatically download and install updates")
        checked: section.updates.automaticallyDownloadsUpdates
        enabled: section.updates.isAvailable
        onToggled: section.updates.setAutomaticDownloads(checked)
    }
    PlainText {
        Layout.fillWidth: true
        text: section.tr("mac.update.automatic.caption",
                         "New versions download in the background and install the next time Corvane restarts.")
        font.pixelSize: Theme.caption
        color: Theme.colors.secondary
        wrapMode: Text.Wrap
    }
    RowLayout {
        visible: section.updates.showsReadyRow
        spacing: 10
        PlainText {
            text: section.updates.readyText
            font.pixelSize: Theme.body
            color: Theme.colors.primary
        }
        PushButton {
            objectName: "restartButton"
            text: section.tr("mac.update.restartToUpdate", "Restart to Update")
            enabled: section.updates.canInstall
            onClicked: section.updates.installIfReady()
        }
    }
    PlainText {
        visible: section.updates.showsWaitCaption
        text: section.tr("mac.update.waitForRecording", "Available when your recording or dictation ends.")
        font.pixelSize: Theme.caption
        color: Theme.colors.secondary
    }
    PushButton {
        objectName: "checkButton"
        visible: !section.updates.showsReadyRow
        text: section.tr("mac.update.checkForUpdates", "Check for Updates…")
        enabled: section.updates.canCheck
        onClicked: section.updates.checkOrInstall()
    }
}
