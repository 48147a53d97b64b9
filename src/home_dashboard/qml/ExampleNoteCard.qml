pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.HomeDashboard

// A made-up finished note on the welcome page: what a recording turns into.
// Read by assistive technology as one description.
HomeCard {
    id: card

    readonly property var texts: example.texts

    ExampleNote { id: example }

    implicitHeight: column.implicitHeight + 32
    Accessible.role: Accessible.StaticText
    Accessible.name: texts.accessibleText

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            PlainText {
                Layout.alignment: Qt.AlignBaseline
                text: card.texts.title
                font.pixelSize: Theme.headline
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: badge.implicitWidth + 14
                implicitHeight: badge.implicitHeight + 6
                radius: height / 2
                color: Theme.colors.inkAt(0.06)
                PlainText {
                    id: badge
                    objectName: "exampleBadge"
                    anchors.centerIn: parent
                    text: card.texts.badge
                    font.pixelSize: Theme.caption - 1
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.8
                    color: Theme.colors.secondary
                }
            }
        }
        ColumnLayout {
            Layout.topMargin: 14
            Layout.fillWidth: true
            spacing: 3
            PlainText {
                text: card.texts.noteTitle
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            PlainText {
                text: card.texts.noteMeta
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
            }
        }

        component SectionLabel: Row {
            id: sectionLabel
            property string symbol
            property string label
            spacing: 5
            Symbol {
                name: sectionLabel.symbol
                size: Theme.caption
                color: Theme.colors.accent
                anchors.verticalCenter: parent.verticalCenter
            }
            PlainText {
                text: sectionLabel.label
                font.pixelSize: Theme.caption
                font.weight: Font.DemiBold
                color: Theme.colors.accent
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        ColumnLayout {
            Layout.topMargin: 16
            Layout.fillWidth: true
            spacing: 7
            SectionLabel { symbol: "text.alignleft"; label: card.texts.summary }
            PlainText {
                Layout.fillWidth: true
                text: card.texts.summaryText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.callout
                color: Theme.colors.secondary
            }
        }
        ColumnLayout {
            Layout.topMargin: 16
            Layout.fillWidth: true
            spacing: 7
            SectionLabel { symbol: "checkmark.circle"; label: card.texts.tasks }
            ColumnLayout {
                spacing: 6
                Layout.fillWidth: true
                Repeater {
                    model: card.texts.taskList
                    RowLayout {
                        id: taskLine
                        required property string modelData
                        Layout.fillWidth: true
                        spacing: 8
                        Symbol {
                            name: "circle"
                            size: Theme.callout
                            color: Theme.colors.secondary
                        }
                        PlainText {
                            Layout.fillWidth: true
                            text: taskLine.modelData
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.callout
                            color: Theme.colors.primary
                        }
                    }
                }
            }
        }
        ColumnLayout {
            Layout.topMargin: 16
            Layout.fillWidth: true
            spacing: 7
            SectionLabel { symbol: "quote.opening"; label: card.texts.transcript }
            ColumnLayout {
                spacing: 8
                Layout.fillWidth: true
                Repeater {
                    model: card.texts.lines
                    RowLayout {
                        id: transcriptLine
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 8
                        PlainText {
                            Layout.alignment: Qt.AlignTop
                            text: transcriptLine.modelData.time
                            font.pixelSize: Theme.caption
                            color: Theme.colors.tertiary
                        }
                        PlainText {
                            Layout.fillWidth: true
                            text: transcriptLine.modelData.text
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.callout
                            color: Theme.colors.secondary
                        }
                    }
                }
            }
        }
    }
}
