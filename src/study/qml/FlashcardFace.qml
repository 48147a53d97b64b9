import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Study

// The flip card: the front text, turning over in three dimensions to the back.
// A click or Space turns it; `flipped` is the screen model's flag.
AbstractButton {
    id: card

    property string front
    property string back
    property bool flipped: false
    property string frontHint
    property string backHint
    readonly property bool dark: Theme.dark
    signal flipRequested()

    padding: 0
    hoverEnabled: true
    Accessible.name: flipped ? back : front
    Accessible.onPressAction: if (card.enabled) card.clicked()
    onClicked: card.flipRequested()

    Shortcut {
        sequence: "Space"
        onActivated: card.flipRequested()
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }

    contentItem: Item {
        transform: Rotation {
            origin.x: card.width / 2
            origin.y: card.height / 2
            axis { x: 0; y: 1; z: 0 }
            angle: card.flipped ? 180 : 0
            Behavior on angle { NumberAnimation { duration: 450; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }
        }

        Repeater {
            model: 2 // the front, then the back
            delegate: Item {
                id: side
                required property int index
                readonly property bool isBack: index === 1
                anchors.fill: parent
                opacity: side.isBack === card.flipped ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
                transform: Rotation {
                    origin.x: side.width / 2
                    origin.y: side.height / 2
                    axis { x: 0; y: 1; z: 0 }
                    angle: side.isBack ? 180 : 0
                }

                SoftShadow {
                    anchors.fill: parent
                    radius: 24
                    blur: 18
                    offsetY: 10
                    color: StudyPalette.colorAt(StudyPalette.Accent, card.dark, 0.25)
                }
                StudyGradient {
                    anchors.fill: parent
                    radius: 24
                    dark: card.dark
                }
                ColumnLayout {
                    anchors.fill: parent
                    anchors.topMargin: 24
                    anchors.bottomMargin: 24
                    spacing: 16
                    Item { Layout.fillHeight: true }
                    Flickable {
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.min(faceText.implicitHeight, parent.height - 100)
                        contentHeight: faceText.implicitHeight
                        boundsBehavior: Flickable.StopAtBounds
                        interactive: contentHeight > height
                        clip: true
                        PlainText {
                            id: faceText
                            objectName: side.isBack ? "cardBackText" : "cardFrontText"
                            x: 32
                            width: parent.width - 64
                            text: side.isBack ? card.back : card.front
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: Theme.title2
                            font.weight: Font.DemiBold
                            color: "white"
                        }
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 6
                        opacity: 0.75
                        Symbol {
                            name: side.isBack ? "lightbulb.fill" : "cursorarrow.click"
                            size: Theme.callout
                            color: "white"
                        }
                        PlainText {
                            text: side.isBack ? card.backHint : card.frontHint
                            font.pixelSize: Theme.callout
                            color: "white"
                        }
                    }
                    Item { Layout.fillHeight: true }
                }
            }
        }
    }
    background: Item {}
}
