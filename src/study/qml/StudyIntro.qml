import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Study

// The intro page of a study mode: icon tile, title, subtitle, a box of
// explanatory rows and the start button (Return presses it).
ScrollView {
    id: intro

    property string icon
    property string title
    property string subtitle
    property var rows: []   // [{symbol, text}]
    property string action
    signal start()

    contentWidth: availableWidth
    clip: true

    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: intro.start()
    }

    ColumnLayout {
        width: intro.availableWidth
        spacing: 14

        Item { Layout.preferredHeight: 34 }
        StudyGradient {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 84
            implicitHeight: 84
            radius: 22
            Symbol {
                anchors.centerIn: parent
                name: intro.icon
                size: 28
                font.weight: Font.DemiBold
                color: "white"
            }
        }
        PlainText {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: intro.availableWidth - 96
            text: intro.title
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Theme.title
            font.weight: Font.Bold
            color: Theme.colors.primary
        }
        PlainText {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: intro.availableWidth - 96
            text: intro.subtitle
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Theme.body
            color: Theme.colors.secondary
        }
        Rectangle {
            objectName: "introRows"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            Layout.preferredWidth: Math.min(420, intro.availableWidth - 96)
            implicitHeight: rowsColumn.implicitHeight + 36
            radius: 12
            color: Theme.colors.inkAt(0.035)
            ColumnLayout {
                id: rowsColumn
                x: 18
                y: 18
                width: parent.width - 36
                spacing: 12
                Repeater {
                    model: intro.rows
                    delegate: RowLayout {
                        id: entry
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 12
                        Symbol {
                            Layout.preferredWidth: 22
                            Layout.alignment: Qt.AlignTop
                            name: entry.modelData.symbol
                            color: StudyPalette.color(StudyPalette.Accent, Theme.dark)
                        }
                        PlainText {
                            Layout.fillWidth: true
                            text: entry.modelData.text
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.body
                            color: Theme.colors.primary
                        }
                    }
                }
            }
        }
        PushButton {
            objectName: "introStartButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            prominent: true
            topPadding: 8
            bottomPadding: 8
            leftPadding: 20
            rightPadding: 20
            text: intro.action
            Accessible.name: intro.action
            onClicked: intro.start()
        }
        Item { Layout.preferredHeight: 34 }
    }
}
