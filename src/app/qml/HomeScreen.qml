import QtQuick
import Corvane.App
import Corvane.MainWindow

// The main window's content over an open library. MainWindow loads it by
// address, so the files of the main window's module are read when the home
// screen first shows, not at every start.
MacRootView {
    id: home

    required property MacAppRootModel app

    root: home.app.homeViewModel
}
