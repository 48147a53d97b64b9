pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.HomeDashboard

// The capture buttons in a card: record a meeting, a voice note, a new note,
// import audio, and the drop hint. The first layout that fits the width is
// shown: titles with the hint, titles, titles in regular size, icons only.
HomeCard {
    id: bar

    required property HomeDashboardViewModel model
    required property var buttons
    required property string dropHint
    property bool disabled: false
    // The width the buttons may take (the bar's own follows its layout).
    property real available: width - 20
    signal triggered(string key)

    implicitHeight: row.implicitHeight + 20

    // The widths of the four layouts, measured on hidden copies.
    readonly property var widths: [wide.implicitWidth, titled.implicitWidth, regular.implicitWidth,
                                          iconsOnly.implicitWidth]
    readonly property int layout: model.fitting(widths, available)

    component ButtonRow: RowLayout {
        id: buttonRow
        property bool showsTitle: true
        property bool showsHint: true
        property bool large: true
        property bool live: false
        spacing: 10
        Repeater {
            model: bar.buttons
            PushButton {
                id: button
                required property var modelData
                objectName: buttonRow.live ? "capture-" + modelData.key : ""
                prominent: modelData.prominent
                enabled: !bar.disabled
                topPadding: buttonRow.large ? 8 : 5
                bottomPadding: buttonRow.large ? 8 : 5
                leftPadding: buttonRow.large ? 14 : 10
                rightPadding: buttonRow.large ? 14 : 10
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                Accessible.name: modelData.title
                ToolTip.visible: hovered
                ToolTip.text: modelData.title
                ToolTip.delay: 600
                onClicked: bar.triggered(modelData.key)
                contentItem: Row {
                    spacing: 6
                    Symbol {
                        name: button.modelData.symbol
                        size: Theme.body
                        color: button.prominent ? Theme.colors.onAccent : Theme.colors.primary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    PlainText {
                        visible: buttonRow.showsTitle
                        text: button.modelData.title
                        font.pixelSize: Theme.body
                        font.weight: button.prominent ? Font.DemiBold : Font.Normal
                        color: button.prominent ? Theme.colors.onAccent : Theme.colors.primary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
        Row {
            visible: buttonRow.showsHint
            spacing: 4
            Symbol {
                name: "waveform"
                size: Theme.caption
                color: Theme.colors.tertiary
                anchors.verticalCenter: parent.verticalCenter
            }
            PlainText {
                text: bar.dropHint
                font.pixelSize: Theme.caption
                color: Theme.colors.tertiary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Item {
        visible: false
        ButtonRow { id: wide }
        ButtonRow { id: titled; showsHint: false }
        ButtonRow { id: regular; showsHint: false; large: false }
        ButtonRow { id: iconsOnly; showsHint: false; showsTitle: false }
    }

    ButtonRow {
        id: row
        objectName: "captureBarRow"
        live: true
        anchors.fill: parent
        anchors.margins: 10
        showsTitle: bar.layout !== 3
        showsHint: bar.layout === 0
        large: bar.layout !== 2
    }
}
