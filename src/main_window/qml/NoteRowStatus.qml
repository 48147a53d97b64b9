import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// The upload line of a note card: progress while uploading, the waiting
// notice while offline, the retry button once online; nothing otherwise.
Item {
    id: status

    property string kind: "none"
    property real fraction: -1
    property string text
    property string symbol
    signal retryClicked()

    visible: kind !== "none"
    implicitWidth: visible ? content.implicitWidth : 0
    implicitHeight: visible ? content.implicitHeight : 0

    Item {
        id: content
        implicitWidth: status.kind === "uploading" ? uploading.implicitWidth
                     : status.kind === "waiting" ? waiting.implicitWidth : retry.implicitWidth
        implicitHeight: status.kind === "uploading" ? uploading.implicitHeight
                      : status.kind === "waiting" ? waiting.implicitHeight : retry.implicitHeight - 12

        RowLayout {
            id: uploading
            objectName: "uploadProgress"
            visible: status.kind === "uploading"
            spacing: 8
            Accessible.role: Accessible.ProgressBar
            Accessible.name: status.text

            Rectangle {
                objectName: "uploadBar"
                visible: status.fraction >= 0
                Layout.preferredWidth: 90
                Layout.preferredHeight: 5
                radius: 2.5
                color: Theme.colors.inkAt(0.1)
                Rectangle {
                    width: parent.width * Math.max(0, status.fraction)
                    height: parent.height
                    radius: parent.radius
                    color: Theme.colors.accent
                }
            }
            Spinner {
                visible: status.fraction < 0
                size: 10
            }
            PlainText {
                objectName: "uploadText"
                text: status.text
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
            }
        }

        RowLayout {
            id: waiting
            objectName: "uploadWaiting"
            visible: status.kind === "waiting"
            spacing: 4
            Accessible.role: Accessible.StaticText
            Accessible.name: status.text
            Symbol {
                name: status.symbol
                size: Theme.caption
                color: Theme.colors.accent
            }
            PlainText {
                text: status.text
                font.pixelSize: Theme.caption
                color: Theme.colors.accent
            }
        }

        IconButton {
            id: retry
            objectName: "uploadRetry"
            visible: status.kind === "retry"
            size: 28
            symbol: status.symbol
            text: status.text
            textSize: Theme.caption
            foreground: Theme.colors.warning
            x: -6
            y: -6
            Accessible.name: status.text
            onClicked: status.retryClicked()
        }
    }
}
