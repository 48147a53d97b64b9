import QtQuick
import Corvane.Ui
import Corvane.Services
import Corvane.App

// What the main window seldom shows: the status-area menu, the alerts, the
// quit guard's alert and the screens of the start's rarer routes. Loaded by
// the window after its first frame (or at once when one of them is wanted
// earlier), so the window's first frame makes none of the controls they use.
Item {
    id: occasional

    required property AppRootModel root
    required property NotificationCoordinator coordinator
    property TrayItem statusMenu: null

    // Hands the keys back to the window's screen when a popup closes.
    signal keysReturned()

    function tr(key, fallback) { return LanguageManager.text(key, fallback, LanguageManager.revision) }

    // Opens the status-area menu below `button`.
    function popupStatusMenu(button) {
        statusMenuHolder.shown = true
        statusMenuHolder.item.popup(button, 0, button.height)
    }
    // Opens the quit guard's alert for `kind`.
    function askQuit(kind) {
        quitAlert.shown = true
        quitAlert.item.ask(kind)
    }

    // The status-area menu and the alerts are made when first shown, not
    // with the window: most starts show none of them.
    LazyPopup {
        id: statusMenuHolder
        PopupMenu {
            id: statusMenuPopup
            objectName: "statusMenu"
            onClosed: Qt.callLater(occasional.keysReturned)
            // Kept inside the window: the button sits at its right edge.
            margins: 8
            Instantiator {
                model: occasional.statusMenu ? occasional.statusMenu.windowEntries : null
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
                    onTriggered: occasional.statusMenu.windowEntries.trigger(index)
                }
                onObjectAdded: (index, object) => statusMenuPopup.insertItem(index, object)
                onObjectRemoved: (index, object) => statusMenuPopup.removeItem(object)
            }
        }
    }


    // Each alert is made the first time it shows and kept afterwards.
    LazyPopup {
        shown: occasional.root.sessionExpiredAlertVisible
        Alert {
            objectName: "sessionExpiredAlert"
            title: occasional.tr("mac.auth.error.sessionExpired", "Your session has expired. Please sign in again.")
            confirmText: LanguageManager.text("common.ok", "", LanguageManager.revision)
            visible: occasional.root.sessionExpiredAlertVisible
            onConfirmed: occasional.root.dismissSessionExpired()
            onCancelled: occasional.root.dismissSessionExpired()
        }
    }
    LazyPopup {
        shown: occasional.root.signedOutDeviceAlertVisible
        Alert {
            objectName: "signedOutDeviceAlert"
            title: occasional.root.signedOutDeviceTitle
            confirmText: LanguageManager.text("common.ok", "", LanguageManager.revision)
            visible: occasional.root.signedOutDeviceAlertVisible
            onConfirmed: occasional.root.dismissSignedOutDevice()
            onCancelled: occasional.root.dismissSignedOutDevice()
        }
    }
    LazyPopup {
        shown: occasional.root.libraryReplacedAlertVisible
        Alert {
            objectName: "libraryReplacedAlert"
            title: occasional.tr("mac.storage.libraryReplaced.title", "Your library is being downloaded again")
            message: occasional.tr("mac.storage.libraryReplaced.message",
                               "The library on this computer was damaged and couldn’t be read. Corvane kept it aside in its data folder and is downloading your notes again.")
            confirmText: LanguageManager.text("common.ok", "", LanguageManager.revision)
            visible: occasional.root.libraryReplacedAlertVisible
            onConfirmed: occasional.root.dismissLibraryReplaced()
            onCancelled: occasional.root.dismissLibraryReplaced()
        }
    }
    LazyPopup {
        shown: occasional.root.keyringNoticeVisible
        Alert {
            objectName: "keyringNotice"
            title: occasional.tr("mac.auth.keyringUnavailable.title", "Sign-in kept for this session only")
            message: occasional.tr("mac.auth.keyringUnavailable.message",
                               "Your system keyring is locked or not available, so Corvane can’t store your sign-in securely. You’ll need to sign in again the next time you start Corvane.")
            confirmText: LanguageManager.text("common.ok", "", LanguageManager.revision)
            visible: occasional.root.keyringNoticeVisible
            onConfirmed: occasional.root.dismissKeyringNotice()
            onCancelled: occasional.root.dismissKeyringNotice()
        }
    }
    LazyPopup {
        id: quitAlert
        QuitAlert {
            objectName: "quitAlert"
            coordinator: occasional.coordinator
        }
    }

    readonly property Component maintenanceScreen: Component {
        UnavailableScreen {
            objectName: "maintenanceScreen"
            symbol: "wrench.and.screwdriver"
            title: occasional.tr("mac.app.maintenance.title", "We’ll be back soon")
            description: occasional.root.maintenanceDescription
            primaryText: occasional.tr("mac.app.tryAgain", "Try again")
            onPrimaryClicked: occasional.root.retryStart()
        }
    }
    readonly property Component forceUpdateScreen: Component {
        UnavailableScreen {
            objectName: "forceUpdateScreen"
            symbol: "arrow.down.app"
            title: occasional.tr("mac.app.forceUpdate.title", "Update required")
            description: occasional.tr("mac.app.forceUpdate.message",
                                   "Please install the latest version of Corvane for Linux to continue.")
            primaryText: occasional.tr("mac.app.forceUpdate.updateNow", "Update now")
            secondaryText: occasional.tr("mac.app.forceUpdate.checkAgain", "Check again")
            onPrimaryClicked: occasional.root.updateNow()
            onSecondaryClicked: occasional.root.retryStart()
        }
    }
    readonly property Component storageErrorScreen: Component {
        UnavailableScreen {
            objectName: "storageErrorScreen"
            symbol: "externaldrive.badge.exclamationmark"
            title: occasional.tr("mac.app.storageError.title", "Unable to open your library")
            description: occasional.tr("mac.app.storageError.message",
                                   "Corvane couldn’t open its local storage. Check available disk space and try again.")
            primaryText: occasional.tr("mac.app.tryAgain", "Try again")
            secondaryText: occasional.tr("mac.app.signInAgain", "Sign in again")
            onPrimaryClicked: occasional.root.retryLibrary()
            onSecondaryClicked: occasional.root.signInAgain()
        }
    }
    readonly property Component placeholderScreen: Component {
        PlaceholderScreen {
            name: occasional.root.placeholderName
            onContinueClicked: {
                if (occasional.root.route === ShellAppModel.Onboarding)
                    occasional.root.finishOnboarding()
            }
            showsContinue: occasional.root.route === ShellAppModel.Onboarding
        }
    }
}
