import QtQuick
import Corvane.Ui
import Corvane.Services
import Corvane.Account
import Corvane.App
import Corvane.Settings

// The main window: one screen per route of the app model, the slow-service
// notice on top; its popups and rarer screens come from MainWindowOccasional.qml.
// A plain Qt Quick window: its first frame (the start-up screen) needs none of
// Qt Quick Controls, which the menu bar brings right after that frame.
Window {
    id: window
    objectName: "mainWindow"

    required property AppRootModel root
    required property NotificationCoordinator coordinator
    property QtObject retries: null
    // The status-area item; where the desktop has none, its menu opens from the menu bar.
    property TrayItem statusMenu: null
    // Opens the settings window (set by the app).
    signal settingsRequested()

    function tr(key, fallback) { return LanguageManager.text(key, fallback, LanguageManager.revision) }
    // A closed menu gives the keys back to the screens, unless a sheet or alert has them.
    function keysBackToContent() { if (!WindowFocus.popupHasFocus(window)) content.forceActiveFocus() }

    title: "Corvane"
    width: 1180
    height: 760
    minimumWidth: 900
    minimumHeight: 620
    visible: true
    color: Theme.colors.background

    Component.onCompleted: root.appeared(window)
    onClosing: (close) => { close.accepted = window.coordinator.mainWindowClosing() }

    // Room for the menu bar from the first frame, so the screen below does
    // not move when the bar comes.
    Loader {
        id: menuBar
        objectName: "menuBarLoader"
        width: parent.width
        // 26: the bar's height in the desktop's usual font.
        height: item ? item.implicitHeight : 26
        active: window.root.firstFrameShown
        Component.onCompleted: setSource(Qt.resolvedUrl("MainMenuBar.qml"),
                                         { root: window.root, statusMenu: window.statusMenu })
        // The status-area item comes after the first frame.
        Binding {
            target: menuBar.item
            when: menuBar.item !== null
            property: "statusMenu"
            value: window.statusMenu
        }
        Connections {
            target: menuBar.item
            function onStatusMenuRequested(button) {
                occasional.wanted = true
                occasional.item.popupStatusMenu(button)
            }
            function onMenuClosed() { Qt.callLater(window.keysBackToContent) }
        }
    }

    // The screens and their popups, below the menu bar. A menu that closes
    // gives the keys back to the screen, not to the bar.
    FocusScope {
        id: content
        anchors.fill: parent
        anchors.topMargin: menuBar.height
        focus: true

        // The popups and the rarer screens, from their own file.
        Loader {
            id: occasional
            objectName: "occasionalLoader"
            // Set when a popup is asked for before the first frame. (The app
            // model starts, and so leaves the start-up route, after that frame.)
            property bool wanted: false
            // The component for one of the file's screens.
            function screen(name) { return occasional.item ? occasional.item[name] : null }
            anchors.fill: parent
            active: wanted || window.root.firstFrameShown
            Component.onCompleted: setSource(Qt.resolvedUrl("MainWindowOccasional.qml"), {
                root: window.root, coordinator: window.coordinator, statusMenu: window.statusMenu
            })
            Binding {
                target: occasional.item
                when: occasional.item !== null
                property: "statusMenu"
                value: window.statusMenu
            }
            Connections {
                target: occasional.item
                function onKeysReturned() { window.keysBackToContent() }
            }
        }

        Shortcut {
            sequence: "Ctrl+Q"
            context: Qt.ApplicationShortcut
            onActivated: window.coordinator.requestQuit()
        }
        Shortcut {
            sequence: "Ctrl+,"
            context: Qt.ApplicationShortcut
            onActivated: window.settingsRequested()
        }

        Loader {
            id: screen
            objectName: "routeScreen"
            anchors.fill: parent
            // The screen gets the keys (Return and Escape of the onboarding).
            focus: true
            // A language change builds the screen again, so every text it shows
            // (most come from its models) is read in the new language.
            Connections {
                target: LanguageManager
                function onRetranslate() {
                    screen.active = false
                    screen.active = true
                }
            }
            sourceComponent: {
                switch (window.root.route) {
                case ShellAppModel.Startup: return startupScreen
                case ShellAppModel.Maintenance: return occasional.screen("maintenanceScreen")
                case ShellAppModel.ForceUpdate: return occasional.screen("forceUpdateScreen")
                case ShellAppModel.Authentication: return authenticationScreen
                case ShellAppModel.StorageError: return occasional.screen("storageErrorScreen")
                case ShellAppModel.Sync: return window.root.syncViewModel !== null ? syncScreen : emptyScreen
                case ShellAppModel.Onboarding: return onboardingScreen
                case ShellAppModel.Home:
                    if (window.root.homeViewModel !== null)
                        return homeScreen
                    return window.root.placeholderName !== "" ? occasional.screen("placeholderScreen") : emptyScreen
                default: return window.root.placeholderName !== "" ? occasional.screen("placeholderScreen") : emptyScreen
                }
            }
        }

        // The slow-service notice shows only after requests have run a while:
        // it comes after the first frame.
        Loader {
            objectName: "retryNoticeLoader"
            anchors.fill: parent
            active: window.root.firstFrameShown
            sourceComponent: ServiceRetryNotice {
                retries: window.retries
                text: window.tr("mac.billing.slow", "Taking longer than usual, we’ll keep trying.")
            }
        }

        Component {
            id: startupScreen
            StartupScreen { title: "Corvane"; status: window.tr("mac.app.gettingReady", "Getting ready…") }
        }
        // The sign-in screen too: most starts are signed in.
        Component {
            id: authenticationScreen
            Loader {
                id: authentication
                objectName: "authenticationScreenLoader"
                Component.onCompleted: setSource("qrc:/Corvane/Account/qml/AuthenticationView.qml", {
                    viewModel: window.root.authenticationModel,
                    translate: (key, fallback) => window.tr(key, fallback)
                })
                Binding {
                    target: authentication.item
                    when: authentication.item !== null
                    property: "viewModel"
                    value: window.root.authenticationModel
                }
                Binding {
                    target: authentication.item
                    when: authentication.item !== null
                    property: "visible"
                    value: window.root.authenticationModel !== null
                }
                Connections {
                    target: authentication.item
                    function onAuthenticated(notesExist, signedOutDevice) {
                        window.root.authenticated(notesExist, signedOutDevice)
                    }
                }
            }
        }
        // The sync, home and onboarding screens are loaded by address, not named
        // here as types: the files of their modules are read when they first
        // show, not at every start (most starts show only one of them, or none).
        Component {
            id: syncScreen
            Loader {
                objectName: "syncScreenLoader"
                Component.onCompleted: setSource(Qt.resolvedUrl("SyncScreen.qml"), { app: window.root })
            }
        }
        Component {
            id: homeScreen
            Loader {
                id: home
                objectName: "homeScreenLoader"
                Component.onCompleted: setSource(Qt.resolvedUrl("HomeScreen.qml"), { app: window.root })
                Connections {
                    target: home.item
                    function onSettingsRequested() { window.settingsRequested() }
                }
            }
        }
        Component {
            id: onboardingScreen
            Loader {
                objectName: "onboardingScreenLoader"
                focus: true
                Component.onCompleted: setSource(Qt.resolvedUrl("OnboardingRoute.qml"), { app: window.root })
            }
        }
        Component {
            id: emptyScreen
            Item {}
        }

        Connections {
            target: window.coordinator
            function onQuitAlertRequested(kind) {
                occasional.wanted = true
                occasional.item.askQuit(kind)
            }
        }
    }
}
