pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Sync

// A cloud, three dots and a note card; the card straightens and both symbols
// turn into check marks once the download succeeded. Decoration only.
RowLayout {
    id: art

    required property SyncScreenModel screen
    property bool animated: true
    readonly property color accent: Theme.colors.accent

    function tinted(opacity) { return Qt.rgba(accent.r, accent.g, accent.b, opacity) }

    spacing: 18
    Accessible.ignored: true

    Symbol {
        objectName: "syncCloud"
        name: art.screen.cloudSymbol
        size: 32
        font.weight: Font.Light
        color: art.accent
    }

    Row {
        spacing: 5
        Repeater {
            model: 3
            Rectangle { width: 3; height: 3; radius: 1.5; color: art.tinted(0.3) }
        }
    }

    Item {
        Layout.preferredWidth: 164
        Layout.preferredHeight: 122

        Rectangle {
            objectName: "syncBackCard"
            width: parent.width
            height: parent.height
            x: -6
            y: 5
            radius: 15
            color: art.tinted(0.07)
            rotation: art.screen.backCardRotation
            Behavior on rotation {
                enabled: art.animated
                NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 15
            color: art.screen.cardFill
            border.width: 1
            border.color: art.tinted(0.1)

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 20
                spacing: 12
                RowLayout {
                    spacing: 8
                    Symbol { objectName: "syncCardSymbol"; name: art.screen.cardSymbol; color: art.accent }
                    Rectangle { Layout.preferredWidth: 58; Layout.preferredHeight: 6; radius: 3; color: art.tinted(0.25) }
                }
                Repeater {
                    model: [0, 83, 100]
                    Rectangle {
                        required property int modelData
                        Layout.fillWidth: modelData === 0
                        Layout.preferredWidth: modelData
                        Layout.preferredHeight: 5
                        radius: 3
                        color: Qt.rgba(Theme.colors.secondary.r, Theme.colors.secondary.g, Theme.colors.secondary.b, 0.13)
                    }
                }
                Item { Layout.fillHeight: true }
            }
        }
    }
}
