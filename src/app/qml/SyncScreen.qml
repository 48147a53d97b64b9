import QtQuick
import Corvane.App
import Corvane.Ui
import Corvane.Sync

// The first download of an account's library. MainWindow loads it by address,
// so the sync module's files are read when it first shows.
SyncView {
    id: sync

    required property AppRootModel app

    viewModel: sync.app.syncViewModel
    reduceMotion: Theme.reduceMotion
    onComplete: sync.app.finishSync()
    onSignIn: sync.app.syncSessionExpired()
}
