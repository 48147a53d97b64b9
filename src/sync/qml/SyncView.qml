pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Sync

// The first-run sync screen: a brand panel on the left and the download's
// status on the right. Everything shown comes from `screen`, which derives it
// from `viewModel`; the screen never changes the model itself.
Rectangle {
    id: view
    objectName: "mac.sync"

    required property SyncViewModel viewModel
    // The system asks for reduced motion: changes take effect without animation.
    property bool reduceMotion: false

    // The user opens the library after a successful download.
    signal complete()
    // The session ended and the user must sign in again.
    signal signIn()

    readonly property alias screen: screen

    color: screen.backgroundColor

    SyncScreenModel {
        id: screen
        viewModel: view.viewModel
        dark: Theme.dark
        onCompleteRequested: view.complete()
        onSignInRequested: view.signIn()
    }

    Component.onCompleted: screen.appeared()
    Component.onDestruction: screen.disappeared()

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SyncBrandPanel {
            Layout.preferredWidth: view.width * 0.48
            Layout.fillHeight: true
            screen: screen
            animated: !view.reduceMotion
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SyncStatusPanel {
                anchors.centerIn: parent
                width: Math.min(390, parent.width)
                screen: screen
                animated: !view.reduceMotion
            }
        }
    }
}
