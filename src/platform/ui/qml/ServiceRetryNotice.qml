import QtQuick
import Corvane.Ui

// The slow-service capsule, centred at the top of whatever it fills: a
// spinner and the text while `slow`, sliding in from the top edge with a
// fade. It takes no pointer input, so clicks reach what lies below. It
// observes `retries` (anything with an `isSlow` property, normally the
// backend's ServiceRetryStatus).
Item {
    id: container

    property QtObject retries: null
    property bool slow: retries ? retries.isSlow : false
    property string text
    property ThemeColors colors: Theme.colors

    Accessible.role: Accessible.StaticText
    Accessible.name: slow ? text : ""

    Item {
        id: capsule
        objectName: "retryCapsule"
        anchors.horizontalCenter: parent.horizontalCenter
        width: row.implicitWidth + 28
        height: row.implicitHeight + 16
        y: container.slow ? 10 : -height
        opacity: container.slow ? 1 : 0
        visible: opacity > 0
        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }

        SoftShadow {
            anchors.fill: parent
            radius: height / 2
            blur: 8
            offsetY: 2
            color: container.colors.blackAt(0.12)
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: container.colors.glassFill
        }
        Rectangle {
            objectName: "retryTint"
            anchors.fill: parent
            radius: height / 2
            color: container.colors.tint
        }
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Spinner {
                anchors.verticalCenter: parent.verticalCenter
                size: 12
                color: container.colors.accent
                running: container.slow
            }
            PlainText {
                objectName: "retryText"
                anchors.verticalCenter: parent.verticalCenter
                text: container.text
                font.pixelSize: Theme.callout
                color: container.colors.accent
            }
        }
    }
}
