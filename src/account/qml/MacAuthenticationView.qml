import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Account

// The sign-in screen: brand panel on the left, sign-in card on the right.
// Everything shown comes from `viewModel`; texts arrive through `texts`.
Rectangle {
    id: view

    required property var viewModel
    property var texts: ({})
    // (key, English default) → text, for keys `texts` does not hold.
    property var translate: null
    signal authenticated(bool notesExist, string signedOutDevice)

    readonly property bool dark: Theme.colors.dark
    readonly property color accent: Theme.colors.accent
    color: dark ? Qt.rgba(0.055, 0.065, 0.085, 1) : Qt.rgba(0.965, 0.972, 0.985, 1)

    function t(key, fallback) {
        if (texts[key] !== undefined)
            return texts[key]
        return translate ? translate(key, fallback) : fallback
    }

    Connections {
        target: view.viewModel
        function onStateChanged() {
            if (view.viewModel.state === MacAuthenticationViewModel.Authenticated)
                view.authenticated(view.viewModel.notesExist, view.viewModel.signedOutDeviceText)
        }
    }
    Component.onDestruction: viewModel.cancelBrowserSignIn()

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 420
            clip: true
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(view.accent.r, view.accent.g, view.accent.b, view.dark ? 0.32 : 0.2) }
                GradientStop { position: 1; color: view.color }
            }
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 54
                spacing: 30
                Text {
                    text: "Corvane"
                    font.pixelSize: 25; font.bold: true
                    color: Theme.colors.primary
                }
                Text {
                    Layout.fillWidth: true
                    text: view.t("mac.auth.brand.headline", "Your thoughts, meetings,\nand ideas—always within reach.")
                    font.pixelSize: 38; font.bold: true
                    wrapMode: Text.Wrap
                    color: Theme.colors.primary
                }
                Text {
                    Layout.fillWidth: true
                    Layout.maximumWidth: 440
                    text: view.t("mac.auth.brand.subtitle", "Sign in to keep every note connected across your Apple devices.")
                    font.pixelSize: 16
                    wrapMode: Text.Wrap
                    color: Theme.colors.secondary
                }
                Item { Layout.fillHeight: true }
            }
        }

        Rectangle {
            Layout.fillHeight: true
            Layout.minimumWidth: 430
            Layout.preferredWidth: 520
            Layout.maximumWidth: 580
            color: view.dark ? Qt.rgba(0.105, 0.12, 0.15, 1) : "white"

            Rectangle {
                objectName: "card"
                anchors.centerIn: parent
                width: Math.min(450, parent.width - 84)
                height: card.implicitHeight + 76
                radius: 24
                color: parent.color
                border.color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.08)

                ColumnLayout {
                    id: card
                    anchors.fill: parent
                    anchors.margins: 38
                    spacing: 28
                    ColumnLayout {
                        spacing: 9
                        Text {
                            text: view.t("onboarding.page1.title", "Welcome to Corvane")
                            font.pixelSize: 30; font.bold: true
                            color: Theme.colors.primary
                        }
                        Text {
                            Layout.fillWidth: true
                            text: view.t("mac.auth.apple.subtitle", "Sign in to access your notes and start capturing on Mac.")
                            font.pixelSize: 15
                            wrapMode: Text.Wrap
                            color: Theme.colors.secondary
                        }
                    }
                    ColumnLayout {
                        spacing: 14
                        MacPushButton {
                            objectName: "browserButton"
                            Layout.fillWidth: true
                            Layout.minimumHeight: 42
                            prominent: true
                            enabled: !view.viewModel.isLoading
                            text: view.viewModel.isLoading ? "" : view.t("mac.auth.web.button", "Sign in with browser")
                            onClicked: view.viewModel.startBrowserSignIn()
                            MacSpinner {
                                objectName: "browserSpinner"
                                anchors.centerIn: parent
                                visible: view.viewModel.isLoading
                                color: "white"
                            }
                        }
                        Text {
                            objectName: "waitingLine"
                            Layout.fillWidth: true
                            visible: view.viewModel.isWaitingForBrowser
                            text: view.t("mac.auth.web.waiting", "Finish signing in in your browser.")
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: 12
                            color: Theme.colors.secondary
                        }
                        // A browser window closed by the user cannot be noticed here.
                        MacPushButton {
                            objectName: "cancelWaitingButton"
                            Layout.alignment: Qt.AlignHCenter
                            visible: view.viewModel.isWaitingForBrowser
                            text: view.t("mac.auth.web.cancel", "Cancel")
                            onClicked: view.viewModel.cancelBrowserSignIn()
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: view.t("mac.auth.footer", "By continuing, you agree to the Corvane Terms of Service and Privacy Policy.")
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.pointSize: 11.5
                        color: Theme.colors.secondary
                    }
                }
            }
        }
    }

    MacAlert {
        id: alert
        objectName: "errorAlert"
        title: view.t("mac.auth.signInFailed", "Unable to sign in")
        message: view.viewModel.state === MacAuthenticationViewModel.Error ? view.viewModel.errorMessage : view.t("mac.auth.error.tryAgain", "Please try again.")
        confirmText: view.t("common.ok", "OK")
        visible: view.viewModel.state === MacAuthenticationViewModel.Error
        onConfirmed: view.viewModel.clearError()
        onCancelled: view.viewModel.clearError()
    }
}
