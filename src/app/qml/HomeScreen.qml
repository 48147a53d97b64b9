import QtQuick
import Corvane.App
import Corvane.MainWindow

// The main window's content over an open library. MainWindow loads it by
// address, so the files of the main window's module are read when the home
// screen first shows, not at every start.
RootView {
    id: home

    required property AppRootModel app

    root: home.app.homeViewModel
}
