import QtQuick
import Corvane.Ui
import Corvane.Services
import Corvane.App

// The quit guard's alert: "saving" only keeps the app open; "lose recording"
// offers to quit anyway, which discards the recording.
Alert {
    id: alert

    required property NotificationCoordinator coordinator
    property bool losing: false

    function tr(key, fallback) { return LanguageManager.text(key, fallback, LanguageManager.revision) }

    title: losing ? tr("mac.app.quitAlert.loseTitle", "Quit and lose your recording?")
                  : tr("mac.app.quitAlert.savingTitle", "Saving your recording")
    message: losing ? tr("mac.app.quitAlert.loseMessage", "If you quit now, this recording will be lost and can’t be recovered. To keep it, choose Keep Corvane Open, then stop and save it in the recorder.")
                    : tr("mac.app.quitAlert.savingMessage", "Wait a moment until it’s saved, then quit Corvane.")
    confirmText: losing ? tr("mac.app.quitAlert.quitAnyway", "Quit and Lose Recording")
                        : tr("mac.app.quitAlert.keepOpen", "Keep Corvane Open")
    cancelText: losing ? tr("mac.app.quitAlert.keepOpen", "Keep Corvane Open") : ""
    destructive: losing
    width: 440

    onConfirmed: coordinator.answerQuitAlert(losing)
    onCancelled: coordinator.answerQuitAlert(false)

    // Opens the alert for `kind` (a NotificationCoordinator quit alert kind).
    function ask(kind) {
        losing = kind === NotificationCoordinator.LoseRecording
        open()
    }
}
