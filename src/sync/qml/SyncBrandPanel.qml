pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Sync

// Logo, welcome texts, the small illustration that reacts when the download
// succeeds, and the tagline.
Item {
    id: panel

    required property SyncScreenModel screen
    property bool animated: true
    readonly property color accent: Theme.colors.accent

    function tinted(opacity) { return Qt.rgba(accent.r, accent.g, accent.b, opacity) }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: panel.tinted(0.14) }
            GradientStop { position: 1; color: panel.screen.backgroundColor }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 48
        anchors.rightMargin: 48
        anchors.topMargin: 40
        anchors.bottomMargin: 40
        spacing: 0

        RowLayout {
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 38
                Layout.preferredHeight: 38
                radius: 10
                color: panel.accent
                Symbol {
                    anchors.centerIn: parent
                    name: "waveform"
                    size: 18
                    color: "white"
                }
            }
            PlainText {
                text: panel.screen.productName
                font.pixelSize: 21
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: 36 }

        PlainText {
            text: panel.screen.eyebrow
            font.pixelSize: 10
            font.weight: Font.DemiBold
            font.letterSpacing: 2.2
            color: Theme.colors.secondary
        }
        PlainText {
            Layout.fillWidth: true
            Layout.topMargin: 17
            text: panel.screen.headline
            font.pixelSize: 44
            font.bold: true
            font.letterSpacing: -1.4
            lineHeight: 1.02
            wrapMode: Text.Wrap
            color: Theme.colors.primary
        }
        PlainText {
            Layout.fillWidth: true
            Layout.topMargin: 16
            text: panel.screen.subtitle
            font.pixelSize: 15
            lineHeight: 1.3
            wrapMode: Text.Wrap
            color: Theme.colors.secondary
        }

        SyncIllustration {
            Layout.topMargin: 42
            screen: panel.screen
            animated: panel.animated
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: 36 }

        RowLayout {
            spacing: 6
            Symbol { name: "sparkles"; size: 12; color: Theme.colors.secondary }
            PlainText {
                text: panel.screen.tagline
                font.pixelSize: 12
                color: Theme.colors.secondary
            }
        }
    }
}
