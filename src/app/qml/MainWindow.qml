import QtQuick
import Corvane.Ui
import Corvane.Services
import Corvane.Account
import Corvane.App
import Corvane.Settings

// The main window: one screen per route of the app model, the slow-service
// notice on top, the two route alerts, the keyring notice and the quit guard's alert.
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
                statusMenuHolder.shown = true
                statusMenuHolder.item.popup(button, 0, button.height)
            }
            function onMenuClosed() { Qt.callLater(content.forceActiveFocus) }
        }
    }

    // The screens and their popups, below the menu bar. A menu that closes
    // gives the keys back to the screen, not to the bar.
    FocusScope {
        id: content
        anchors.fill: parent
        anchors.topMargin: menuBar.height
        focus: true

        // The status-area menu and the alerts are made when first shown, not
        // with the window: most starts show none of them.
        LazyPopup {
            id: statusMenuHolder
            PopupMenu {
                id: statusMenuPopup
                objectName: "statusMenu"
                onClosed: Qt.callLater(content.forceActiveFocus)
                // Kept inside the window: the button sits at its right edge.
                margins: 8
                Instantiator {
                    model: window.statusMenu ? window.statusMenu.windowEntries : null
                    delegate: PopupMenuItem {
                        id: entry
                        required property int index
                        required property string label
                        required property bool usable
                        required property bool toggle
                        required property bool isOn
                        required property bool separatorBefore
                        objectName: "statusMenuEntry-" + index
                        text: label
                        enabled: usable
                        Accessible.checkable: toggle
                        Accessible.checked: isOn
                        // Room for the check mark on every entry, so the texts line up.
                        leftPadding: 26
                        topPadding: separatorBefore ? 13 : 4
                        indicator: Symbol {
                            x: 8
                            y: entry.topPadding + (entry.availableHeight - height) / 2
                            visible: entry.isOn
                            name: "checkmark"
                            size: Theme.caption
                            color: entry.ink
                        }
                        Rectangle {
                            visible: entry.separatorBefore
                            x: 8
                            y: 4
                            width: entry.width - 16
                            height: 1
                            color: Theme.colors.separator
                        }
                        onTriggered: window.statusMenu.windowEntries.trigger(index)
                    }
                    onObjectAdded: (index, object) => statusMenuPopup.insertItem(index, object)
                    onObjectRemoved: (index, object) => statusMenuPopup.removeItem(object)
                }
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
                case ShellAppModel.Maintenance: return maintenanceScreen
                case ShellAppModel.ForceUpdate: return forceUpdateScreen
                case ShellAppModel.Authentication: return authenticationScreen
                case ShellAppModel.StorageError: return storageErrorScreen
                case ShellAppModel.Sync: return window.root.syncViewModel !== null ? syncScreen : emptyScreen
                case ShellAppModel.Onboarding: return onboardingScreen
                case ShellAppModel.Home:
                    if (window.root.homeViewModel !== null)
                        return homeScreen
                    return window.root.placeholderName !== "" ? placeholderScreen : emptyScreen
                default: return window.root.placeholderName !== "" ? placeholderScreen : emptyScreen
                }
            }
        }

        ServiceRetryNotice {
            anchors.fill: parent
            retries: window.retries
            text: window.tr("mac.billing.slow", "Taking longer than usual, we’ll keep trying.")
        }

        Component {
            id: startupScreen
            StartupScreen { title: "Corvane"; status: window.tr("mac.app.gettingReady", "Getting ready…") }
        }
        Component {
            id: maintenanceScreen
            UnavailableScreen {
                objectName: "maintenanceScreen"
                symbol: "wrench.and.screwdriver"
                title: window.tr("mac.app.maintenance.title", "We’ll be back soon")
                description: window.root.maintenanceDescription
                primaryText: window.tr("mac.app.tryAgain", "Try again")
                onPrimaryClicked: window.root.retryStart()
            }
        }
        Component {
            id: forceUpdateScreen
            UnavailableScreen {
                objectName: "forceUpdateScreen"
                symbol: "arrow.down.app"
                title: window.tr("mac.app.forceUpdate.title", "Update required")
                description: window.tr("mac.app.forceUpdate.message",
                                       "Please install the latest version of Corvane for Linux to continue.")
                primaryText: window.tr("mac.app.forceUpdate.updateNow", "Update now")
                secondaryText: window.tr("mac.app.forceUpdate.checkAgain", "Check again")
                onPrimaryClicked: window.root.updateNow()
                onSecondaryClicked: window.root.retryStart()
            }
        }
        Component {
            id: storageErrorScreen
            UnavailableScreen {
                objectName: "storageErrorScreen"
                symbol: "externaldrive.badge.exclamationmark"
                title: window.tr("mac.app.storageError.title", "Unable to open your library")
                description: window.tr("mac.app.storageError.message",
                                       "Corvane couldn’t open its local storage. Check available disk space and try again.")
                primaryText: window.tr("mac.app.tryAgain", "Try again")
                secondaryText: window.tr("mac.app.signInAgain", "Sign in again")
                onPrimaryClicked: window.root.retryLibrary()
                onSecondaryClicked: window.root.signInAgain()
            }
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
            id: placeholderScreen
            PlaceholderScreen {
                name: window.root.placeholderName
                onContinueClicked: {
                    if (window.root.route === ShellAppModel.Onboarding)
                        window.root.finishOnboarding()
                }
                showsContinue: window.root.route === ShellAppModel.Onboarding
            }
        }
        Component {
            id: emptyScreen
            Item {}
        }

        // Each alert is made the first time it shows and kept afterwards.
        LazyPopup {
            shown: window.root.sessionExpiredAlertVisible
            Alert {
                objectName: "sessionExpiredAlert"
                title: window.tr("mac.auth.error.sessionExpired", "Your session has expired. Please sign in again.")
                confirmText: LanguageManager.text("common.ok", "", LanguageManager.revision)
                visible: window.root.sessionExpiredAlertVisible
                onConfirmed: window.root.dismissSessionExpired()
                onCancelled: window.root.dismissSessionExpired()
            }
        }
        LazyPopup {
            shown: window.root.signedOutDeviceAlertVisible
            Alert {
                objectName: "signedOutDeviceAlert"
                title: window.root.signedOutDeviceTitle
                confirmText: LanguageManager.text("common.ok", "", LanguageManager.revision)
                visible: window.root.signedOutDeviceAlertVisible
                onConfirmed: window.root.dismissSignedOutDevice()
                onCancelled: window.root.dismissSignedOutDevice()
            }
        }
        LazyPopup {
            shown: window.root.libraryReplacedAlertVisible
            Alert {
                objectName: "libraryReplacedAlert"
                title: window.tr("mac.storage.libraryReplaced.title", "Your library is being downloaded again")
                message: window.tr("mac.storage.libraryReplaced.message",
                                   "The library on this computer was damaged and couldn’t be read. Corvane kept it aside in its data folder and is downloading your notes again.")
                confirmText: LanguageManager.text("common.ok", "", LanguageManager.revision)
                visible: window.root.libraryReplacedAlertVisible
                onConfirmed: window.root.dismissLibraryReplaced()
                onCancelled: window.root.dismissLibraryReplaced()
            }
        }
        LazyPopup {
            shown: window.root.keyringNoticeVisible
            Alert {
                objectName: "keyringNotice"
                title: window.tr("mac.auth.keyringUnavailable.title", "Sign-in kept for this session only")
                message: window.tr("mac.auth.keyringUnavailable.message",
                                   "Your system keyring is locked or not available, so Corvane can’t store your sign-in securely. You’ll need to sign in again the next time you start Corvane.")
                confirmText: LanguageManager.text("common.ok", "", LanguageManager.revision)
                visible: window.root.keyringNoticeVisible
                onConfirmed: window.root.dismissKeyringNotice()
                onCancelled: window.root.dismissKeyringNotice()
            }
        }
        LazyPopup {
            id: quitAlert
            QuitAlert {
                objectName: "quitAlert"
                coordinator: window.coordinator
            }
        }
        Connections {
            target: window.coordinator
            function onQuitAlertRequested(kind) {
                quitAlert.shown = true
                quitAlert.item.ask(kind)
            }
        }
    }
}
