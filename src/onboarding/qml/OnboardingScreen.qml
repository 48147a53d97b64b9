import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Onboarding

// The first-run pager: the page's illustration on the left; on the right
// the texts, features or permission cards and the navigation. Return goes
// forward, Escape skips.
Rectangle {
    id: screen

    required property OnboardingScreenModel model
    readonly property var t: model.texts

    objectName: "onboardingScreen"
    color: Theme.colors.background
    focus: true
    Keys.onReturnPressed: model.forward()
    Keys.onEnterPressed: model.forward()
    Keys.onEscapePressed: model.skip()

    Component.onCompleted: model.pageShown()
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                screen.model.applicationActivated()
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Illustration panel.
        Item {
            Layout.preferredWidth: Math.max(screen.width * 0.48, 420)
            Layout.fillHeight: true
            clip: true
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.colors.accentAt(Theme.colors.dark ? 0.28 : 0.18) }
                    GradientStop { position: 1; color: Theme.colors.accentAt(0.03) }
                }
            }
            Rectangle {
                anchors.centerIn: parent
                width: 520
                height: 520
                radius: 260
                color: Theme.colors.accentAt(0.1)
            }
            OnboardingIllustration {
                objectName: "illustration"
                anchors.centerIn: parent
                picture: screen.model.illustration
            }
        }

        // Content column.
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.colors.card

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 38
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Rectangle {
                        width: 42; height: 42; radius: 11
                        color: Theme.colors.accent
                        Accessible.ignored: true
                        Symbol { anchors.centerIn: parent; name: "waveform"; size: 24; color: Theme.colors.card }
                    }
                    PlainText {
                        Layout.leftMargin: 10
                        text: screen.t.wordmark
                        font.pixelSize: 18
                        font.weight: Font.DemiBold
                        color: Theme.colors.primary
                    }
                    Item { Layout.fillWidth: true }
                    IconButton {
                        objectName: "skipButton"
                        text: screen.t.skip
                        foreground: Theme.colors.secondary
                        onClicked: screen.model.skip()
                    }
                }
                Item { Layout.fillHeight: true; Layout.minimumHeight: 30 }

                ColumnLayout {
                    objectName: "pageContent"
                    Layout.fillWidth: true
                    spacing: 22
                    PlainText {
                        objectName: "eyebrow"
                        text: screen.model.eyebrow
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        font.letterSpacing: 1.6
                        color: Theme.colors.accent
                    }
                    PlainText {
                        objectName: "pageTitle"
                        Accessible.role: Accessible.Heading
                        Layout.fillWidth: true
                        text: screen.model.title
                        // Its lines as written, smaller where the column is
                        // narrow (a small screen): wrapped, they would take
                        // the height the texts below need.
                        wrapMode: Text.NoWrap
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 24
                        font.pixelSize: 42
                        font.weight: Font.Bold
                        font.letterSpacing: -1.1
                        color: Theme.colors.primary
                    }
                    PlainText {
                        Layout.fillWidth: true
                        Layout.maximumWidth: 510
                        text: screen.model.detail
                        wrapMode: Text.Wrap
                        lineHeight: 1.2
                        font.pixelSize: 17
                        color: Theme.colors.secondary
                    }
                    ColumnLayout {
                        visible: !screen.model.showsPermissions
                        spacing: 15
                        Layout.topMargin: 5
                        Repeater {
                            model: screen.model.features
                            delegate: RowLayout {
                                required property var modelData
                                spacing: 10
                                Symbol { Layout.preferredWidth: 22; name: parent.modelData.symbol; size: 17; color: Theme.colors.accent }
                                PlainText { text: parent.modelData.title; font.pixelSize: 15; font.weight: Font.Medium; color: Theme.colors.primary }
                            }
                        }
                    }
                    ColumnLayout {
                        objectName: "permissionBlock"
                        visible: screen.model.showsPermissions
                        Layout.fillWidth: true
                        Layout.maximumWidth: 520
                        spacing: 10
                        Repeater {
                            model: screen.model.permissionCards
                            delegate: PermissionCard {
                                required property var modelData
                                required property int index
                                Layout.fillWidth: true
                                card: modelData
                                optionalText: screen.t.optional
                                buttonName: "permissionButton" + index
                                onRequested: screen.model.requestPermission(index)
                            }
                        }
                        PlainText {
                            Layout.fillWidth: true
                            Layout.topMargin: 2
                            text: screen.t.footnote
                            wrapMode: Text.Wrap
                            font.pixelSize: 12
                            color: Theme.colors.secondary
                        }
                    }
                }

                Item { Layout.fillHeight: true; Layout.minimumHeight: 30 }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    Row {
                        Repeater {
                            model: screen.model.dots
                            delegate: Item {
                                id: dot
                                required property var modelData
                                required property int index
                                objectName: "pageDot" + index
                                width: (modelData.current ? 26 : 7) + 7
                                height: 27
                                Accessible.role: Accessible.Button
                                Accessible.name: modelData.accessibleName
                                Accessible.onPressAction: screen.model.currentIndex = dot.index
                                Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
                                Rectangle {
                                    anchors.centerIn: parent
                                    width: parent.width - 7
                                    height: 7
                                    radius: 3.5
                                    color: dot.modelData.current ? Theme.colors.accent : Theme.colors.inkAt(0.22)
                                }
                                TapHandler { onTapped: screen.model.currentIndex = dot.index }
                            }
                        }
                    }
                    Item { Layout.fillWidth: true }
                    PushButton {
                        objectName: "backButton"
                        visible: screen.model.showsBack
                        Layout.minimumWidth: 112
                        Layout.minimumHeight: 46
                        text: screen.t.back
                        font.pixelSize: 16
                        onClicked: screen.model.back()
                    }
                    PushButton {
                        objectName: "primaryButton"
                        prominent: true
                        Layout.minimumWidth: 152
                        Layout.minimumHeight: 46
                        text: screen.model.primaryTitle
                        font.pixelSize: 16
                        onClicked: screen.model.forward()
                    }
                }
            }
        }
    }
}
