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
    readonly property color accentSoft: Qt.rgba(accent.r, accent.g, accent.b, 0.1)
    color: dark ? Qt.rgba(0.055, 0.065, 0.085, 1) : Qt.rgba(0.965, 0.972, 0.985, 1)

    function t(key, fallback) {
        if (texts[key] !== undefined)
            return texts[key]
        return translate ? translate(key, fallback) : fallback
    }

    Connections {
        target: view.viewModel
        function onStateChanged() {
            if (view.viewModel.state === AuthenticationViewModel.Authenticated)
                view.authenticated(view.viewModel.notesExist, view.viewModel.signedOutDeviceText)
        }
    }
    Component.onDestruction: viewModel.cancelBrowserSignIn()

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            objectName: "brandPanel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 420
            Layout.preferredWidth: 520
            clip: true

            // From the top-left to the bottom-right corner: a horizontal
            // gradient turned onto the diagonal, as long as the diagonal.
            Rectangle {
                readonly property real diagonal: Math.sqrt(parent.width * parent.width + parent.height * parent.height)
                anchors.centerIn: parent
                width: diagonal
                height: diagonal
                rotation: Math.atan2(parent.height, parent.width) * 180 / Math.PI
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(view.accent.r, view.accent.g, view.accent.b, view.dark ? 0.32 : 0.2) }
                    GradientStop { position: 1; color: view.color }
                }
            }
            Rectangle {
                anchors.centerIn: parent
                width: 500
                height: 500
                radius: 250
                color: view.accentSoft
            }

            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(500, parent.width) - 108
                spacing: 30

                RowLayout {
                    spacing: 13
                    AppLogo {
                        objectName: "appLogo"
                        size: 58
                    }
                    PlainText {
                        text: "Corvane"
                        font.pixelSize: 25
                        font.bold: true
                        color: Theme.colors.primary
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 14
                    PlainText {
                        Layout.fillWidth: true
                        text: view.t("mac.auth.brand.headline", "Your thoughts, meetings,\nand ideas—always within reach.")
                        Accessible.role: Accessible.Heading
                        font.pixelSize: 38
                        font.bold: true
                        font.letterSpacing: -0.8
                        lineHeight: 1.05
                        wrapMode: Text.Wrap
                        color: Theme.colors.primary
                    }
                    PlainText {
                        Layout.fillWidth: true
                        Layout.maximumWidth: 440
                        text: view.t("mac.auth.brand.subtitle", "Sign in to keep every note connected across all your devices.")
                        font.pixelSize: 16
                        lineHeight: 1.15
                        wrapMode: Text.Wrap
                        color: Theme.colors.secondary
                    }
                }
                ColumnLayout {
                    objectName: "benefits"
                    Layout.fillWidth: true
                    spacing: 16
                    Repeater {
                        model: [
                            { symbol: "person.2.wave.2.fill", text: view.t("mac.auth.benefit.meetings", "Capture meetings while you stay present") },
                            { symbol: "text.cursor", text: view.t("mac.auth.benefit.dictation", "Dictate polished text into any workflow") },
                            { symbol: "sparkles", text: view.t("mac.auth.benefit.summaries", "Turn conversations into summaries and actions") },
                            { symbol: "arrow.triangle.2.circlepath", text: view.t("mac.auth.benefit.continuity", "Continue on your phone, tablet, or computer") }
                        ]
                        delegate: RowLayout {
                            required property var modelData
                            required property int index
                            objectName: "benefit" + index
                            Layout.fillWidth: true
                            spacing: 13
                            Rectangle {
                                implicitWidth: 38
                                implicitHeight: 38
                                radius: 19
                                color: view.accentSoft
                                Symbol {
                                    anchors.centerIn: parent
                                    name: modelData.symbol
                                    size: 16
                                    font.weight: Font.DemiBold
                                    color: view.accent
                                }
                            }
                            PlainText {
                                Layout.fillWidth: true
                                text: modelData.text
                                font.pixelSize: 14
                                font.weight: Font.Medium
                                wrapMode: Text.Wrap
                                color: Theme.colors.primary
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillHeight: true
            Layout.minimumWidth: 430
            Layout.preferredWidth: 520
            Layout.maximumWidth: 580
            color: view.dark ? Qt.rgba(0.105, 0.12, 0.15, 1) : "white"

            SoftShadow {
                anchors.fill: cardBox
                radius: cardBox.radius
                blur: 30
                offsetY: 14
                color: Qt.rgba(0, 0, 0, view.dark ? 0.28 : 0.08)
            }
            Rectangle {
                id: cardBox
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
                        PlainText {
                            Layout.fillWidth: true
                            text: view.t("onboarding.page1.title", "Welcome to Corvane")
                            font.pixelSize: 30; font.bold: true
                            wrapMode: Text.Wrap
                            color: Theme.colors.primary
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        PlainText {
                            Layout.fillWidth: true
                            text: view.t("mac.auth.apple.subtitle", "Sign in to access your notes and start capturing on this computer.")
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            font.pixelSize: 15
                            lineHeight: 1.1
                            wrapMode: Text.Wrap
                            color: Theme.colors.secondary
                        }
                    }
                    ColumnLayout {
                        spacing: 14
                        PushButton {
                            id: browserButton
                            objectName: "browserButton"
                            Layout.fillWidth: true
                            Layout.minimumHeight: 42
                            prominent: true
                            enabled: !view.viewModel.isLoading
                            text: view.t("mac.auth.web.button", "Sign in with browser")
                            Accessible.name: text
                            contentItem: Item {
                                implicitWidth: label.implicitWidth
                                implicitHeight: label.implicitHeight
                                Row {
                                    id: label
                                    anchors.centerIn: parent
                                    spacing: 8
                                    visible: !view.viewModel.isLoading
                                    Symbol {
                                        name: "globe"
                                        size: 15
                                        color: "white"
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    PlainText {
                                        text: browserButton.text
                                        font.pixelSize: 15
                                        font.weight: Font.DemiBold
                                        color: "white"
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                }
                                Spinner {
                                    objectName: "browserSpinner"
                                    anchors.centerIn: parent
                                    visible: view.viewModel.isLoading
                                    color: "white"
                                }
                            }
                            onClicked: view.viewModel.startBrowserSignIn()
                        }
                        PlainText {
                            objectName: "waitingLine"
                            Layout.fillWidth: true
                            visible: view.viewModel.isWaitingForBrowser
                            text: view.t("mac.auth.web.waiting", "Finish signing in in your browser.")
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.footnote
                            color: Theme.colors.secondary
                        }
                        // A browser window closed by the user cannot be noticed here.
                        PushButton {
                            objectName: "cancelWaitingButton"
                            Layout.alignment: Qt.AlignHCenter
                            visible: view.viewModel.isWaitingForBrowser
                            text: view.t("mac.auth.web.cancel", "Cancel")
                            Accessible.name: text
                            onClicked: view.viewModel.cancelBrowserSignIn()
                        }
                    }
                    RichLabel {
                        id: footer
                        objectName: "footer"
                        Layout.fillWidth: true
                        text: view.viewModel.footerText(
                                  view.t("mac.auth.footer", "By continuing, you agree to the Corvane Terms of Service and Privacy Policy."),
                                  view.t("mac.auth.footer.terms", "Terms of Service"),
                                  view.t("mac.auth.footer.privacy", "Privacy Policy"))
                        linkColor: view.accent
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        color: Theme.colors.secondary
                        onLinkActivated: (link) => view.viewModel.openLink(link)
                        HoverHandler {
                            cursorShape: footer.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                        }
                    }
                }
            }
        }
    }

    Alert {
        id: alert
        objectName: "errorAlert"
        title: view.t("mac.auth.signInFailed", "Unable to sign in")
        message: view.viewModel.state === AuthenticationViewModel.Error ? view.viewModel.errorMessage : view.t("mac.auth.error.tryAgain", "Please try again.")
        confirmText: view.t("common.ok", "OK")
        visible: view.viewModel.state === AuthenticationViewModel.Error
        onConfirmed: view.viewModel.clearError()
        onCancelled: view.viewModel.clearError()
    }
}
