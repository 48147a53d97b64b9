pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Note

// The AI crafts side panel: the craft catalogue ("Turn this note into…"),
// the translation language, generation progress and status, and the note's
// crafts newest first with open, copy and delete.
Item {
    id: panel

    property var note
    property var home
    property var player
    property var detail
    property var tools
    // Anything with isOnline (Connectivity); online when null.
    property QtObject connectivity: null

    readonly property CraftsSidePaneModel model: inspector
    readonly property var t: inspector.texts
    readonly property bool offline: connectivity ? !connectivity.isOnline : false

    signal craftOpened(var craft)
    signal studyCraftRequested(var craft)
    signal closeRequested()

    objectName: "noteCraftsSidePane"
    implicitWidth: 340

    CraftsSidePaneModel {
        id: inspector
        tools: panel.tools
        home: panel.home
    }
    Component.onCompleted: inspector.appeared()

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 58
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Symbol { name: "wand.and.stars"; color: Theme.colors.primary }
            PlainText {
                objectName: "craftsPaneTitle"
                text: panel.t.title
                font.pixelSize: Theme.headline
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            Item { Layout.fillWidth: true }
            IconButton {
                objectName: "inspectorClose"
                size: 28
                symbol: "xmark"
                Accessible.name: panel.t.close
                ToolTip.visible: hovered
                ToolTip.text: panel.t.close
                onClicked: panel.closeRequested()
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.colors.separator }

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            ColumnLayout {
                width: scroll.availableWidth - 36
                x: 18
                y: 18
                spacing: 18

                OfflineNotice {
                    Layout.fillWidth: true
                    connectivity: panel.connectivity
                    text: panel.t.offline
                }
                PlainText {
                    text: panel.t.prompt
                    font.pixelSize: Theme.caption
                    color: Theme.colors.secondary
                }
                RowLayout {
                    objectName: "craftsLoading"
                    visible: inspector.isLoading
                    Layout.alignment: Qt.AlignHCenter
                    Spinner {}
                    PlainText { text: panel.t.loading; font.pixelSize: Theme.callout; color: Theme.colors.secondary }
                }

                Repeater {
                    model: inspector.craftTypes
                    delegate: ColumnLayout {
                        id: entry
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        spacing: 8

                        Picker {
                            objectName: entry.modelData.isTranslate ? "languagePicker" : ""
                            visible: entry.modelData.isTranslate
                            Layout.fillWidth: true
                            model: inspector.languages
                            textRole: "title"
                            currentIndex: inspector.languageIndex
                            Accessible.name: panel.t.language
                            onActivated: index => inspector.languageIndex = index
                        }
                        RowButton {
                            objectName: "craftType-" + entry.modelData.name
                            Layout.fillWidth: true
                            cornerRadius: 10
                            enabled: !inspector.isGenerating && !panel.offline
                            Accessible.name: entry.modelData.name
                            onClicked: inspector.generate(entry.index)
                            background: Rectangle { radius: 10; color: Theme.colors.inkAt(0.05) }
                            contentItem: RowLayout {
                                spacing: 10
                                Item {
                                    Layout.leftMargin: 12
                                    Layout.topMargin: 12
                                    Layout.bottomMargin: 12
                                    Layout.preferredWidth: 20
                                    Layout.preferredHeight: 20
                                    Symbol {
                                        objectName: "craftTypeSymbol"
                                        anchors.centerIn: parent
                                        name: entry.modelData.symbol
                                        color: Theme.colors.accent
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 12
                                    Layout.bottomMargin: 12
                                    spacing: 2
                                    PlainText {
                                        Layout.fillWidth: true
                                        text: entry.modelData.name
                                        font.pixelSize: Theme.body
                                        font.weight: Font.Medium
                                        color: Theme.colors.primary
                                        elide: Text.ElideRight
                                    }
                                    PlainText {
                                        Layout.fillWidth: true
                                        visible: entry.modelData.description.length > 0
                                        text: entry.modelData.description
                                        font.pixelSize: Theme.caption
                                        color: Theme.colors.secondary
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                    }
                                }
                                Symbol {
                                    Layout.rightMargin: 12
                                    name: "chevron.right"
                                    size: Theme.caption
                                    color: Theme.colors.tertiary
                                }
                            }
                        }
                    }
                }

                RowLayout {
                    objectName: "craftsGenerating"
                    visible: inspector.isGenerating
                    Layout.alignment: Qt.AlignHCenter
                    Spinner {}
                    PlainText { text: panel.t.progress; font.pixelSize: Theme.callout; color: Theme.colors.secondary }
                }
                RowLayout {
                    objectName: "craftsStatus"
                    visible: inspector.statusMessage.length > 0
                    Layout.fillWidth: true
                    Symbol { name: "sparkles"; size: Theme.callout; color: Theme.colors.secondary }
                    PlainText {
                        Layout.fillWidth: true
                        text: inspector.statusMessage
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.callout
                        color: Theme.colors.secondary
                    }
                }
                RowLayout {
                    objectName: "craftsRefusal"
                    visible: inspector.refusalMessage.length > 0
                    Layout.fillWidth: true
                    Symbol { name: "exclamationmark.triangle"; size: Theme.callout; color: Theme.colors.warning }
                    PlainText {
                        objectName: "craftsRefusalText"
                        Layout.fillWidth: true
                        text: inspector.refusalMessage
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.callout
                        color: Theme.colors.primary
                    }
                }
                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.colors.separator }
                PlainText {
                    text: panel.t.craftsTitle
                    font.pixelSize: Theme.headline
                    font.weight: Font.DemiBold
                    color: Theme.colors.primary
                }
                PlainText {
                    objectName: "craftsEmpty"
                    visible: inspector.crafts.count === 0
                    Layout.fillWidth: true
                    text: panel.t.empty
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.callout
                    color: Theme.colors.secondary
                }
                Repeater {
                    model: inspector.crafts
                    delegate: NoteCraftCard {
                        Layout.fillWidth: true
                        texts: panel.t
                        onOpenRequested: isStudy ? panel.studyCraftRequested(inspector.craftAt(index))
                                                 : panel.craftOpened(inspector.craftAt(index))
                        onCopyRequested: inspector.copyCraft(index)
                        onDeleteRequested: inspector.deleteCraft(index)
                    }
                }
                Item { Layout.preferredHeight: 1 }
            }
        }
    }
}
