pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.MainWindow
import Corvane.HomeDashboard

// The home pane of a library without notes: the welcome title, four capture
// tiles, then the "Get set up" card beside the example note (from 900 wide)
// or above it.
Flickable {
    id: view
    objectName: "homeWelcome"

    property RootViewModel root: null
    readonly property alias model: welcome

    contentWidth: width
    contentHeight: page.implicitHeight + 26 + 32
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    HomeWelcomeViewModel {
        id: welcome
        root: view.root
    }
    Component.onCompleted: welcome.appeared()

    ColumnLayout {
        id: page
        x: 28
        y: 26
        width: view.width - 56
        spacing: 0
        onWidthChanged: welcome.width = width

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            PlainText {
                objectName: "welcomeTitle"
                Layout.fillWidth: true
                text: welcome.title
                wrapMode: Text.Wrap
                font.pixelSize: 30
                font.weight: Font.Bold
                font.letterSpacing: -0.6
                color: Theme.colors.primary
            }
            PhoneAppButton {
                Layout.alignment: Qt.AlignTop
            }
        }
        PlainText {
            Layout.topMargin: 8
            Layout.maximumWidth: 680
            Layout.fillWidth: true
            text: welcome.texts.subtitle
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: 15 * 1.2 + 3
            font.pixelSize: 15
            color: Theme.colors.secondary
        }

        // Four tiles, side by side at a quarter of the width each.
        RowLayout {
            id: tiles
            Layout.fillWidth: true
            Layout.topMargin: 26
            spacing: 14
            enabled: !welcome.disabled
            Repeater {
                model: welcome.tiles
                WelcomeTile {
                    required property var modelData
                    objectName: "tile-" + modelData.key
                    Layout.fillWidth: true
                    Layout.preferredWidth: 10
                    Layout.fillHeight: true
                    entry: modelData
                    onClicked: welcome.activateTile(modelData.key)
                }
            }
        }

        GridLayout {
            objectName: "welcomeLower"
            Layout.fillWidth: true
            Layout.topMargin: 22
            columns: welcome.twoColumns ? 2 : 1
            columnSpacing: 18
            rowSpacing: 18
            SetupCard {
                objectName: "setupCard"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                model: welcome
            }
            ExampleNoteCard {
                objectName: "exampleNote"
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: !welcome.twoColumns
                Layout.preferredWidth: welcome.twoColumns ? 360 : -1
            }
        }
    }
}
