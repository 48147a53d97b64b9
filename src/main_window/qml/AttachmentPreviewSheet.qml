pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.MainWindow

// The preview of an opened attachment inside the app: the image, the pages
// of a PDF, or plain text; any other file is offered in its folder.
Sheet {
    id: sheet

    required property RootViewModel root
    readonly property AttachmentPreviewModel preview: root.attachmentPreview as AttachmentPreviewModel
    readonly property var texts: preview ? preview.texts : ({})

    objectName: "attachmentPreviewSheet"
    visible: preview !== null
    width: Math.min(parent ? parent.width - 80 : 760, 760)
    height: Math.min(parent ? parent.height - 80 : 600, 600)
    padding: 0
    onClosed: root.closeAttachmentPreview()

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            spacing: 10
            Symbol {
                name: sheet.preview ? sheet.preview.symbol : "doc"
                color: Theme.colors.secondary
            }
            PlainText {
                objectName: "previewTitle"
                Layout.fillWidth: true
                text: sheet.preview ? sheet.preview.title : ""
                elide: Text.ElideMiddle
                font.pixelSize: Theme.body
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            IconButton {
                objectName: "previewClose"
                symbol: "xmark"
                Accessible.name: sheet.texts.close || ""
                ToolTip.visible: hovered
                ToolTip.text: sheet.texts.close || ""
                onClicked: sheet.close()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.colors.separator
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            Image {
                objectName: "previewImage"
                anchors.fill: parent
                anchors.margins: 16
                visible: sheet.preview !== null && sheet.preview.kind === "image"
                source: sheet.preview ? sheet.preview.imageSource : ""
                sourceSize.width: 2048
                sourceSize.height: 2048
                fillMode: Image.PreserveAspectFit
                Accessible.role: Accessible.Graphic
                Accessible.name: sheet.preview ? sheet.preview.title : ""
            }

            ListView {
                id: pages
                objectName: "previewPages"
                anchors.fill: parent
                visible: sheet.preview !== null && sheet.preview.kind === "pdf"
                topMargin: 16
                bottomMargin: 16
                spacing: 12
                clip: true
                model: sheet.preview ? sheet.preview.pageCount : 0
                ScrollBar.vertical: ScrollBar {}
                delegate: Item {
                    id: page
                    required property int index
                    readonly property size points: sheet.preview ? sheet.preview.pageSize(index) : Qt.size(0, 0)
                    width: ListView.view.width
                    height: points.width > 0 ? pageItem.width * points.height / points.width : 0
                    PdfPageItem {
                        id: pageItem
                        objectName: "previewPage-" + page.index
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(parent.width - 32, 680)
                        height: parent.height
                        preview: sheet.preview
                        page: page.index
                    }
                }
            }

            ScrollView {
                anchors.fill: parent
                visible: sheet.preview !== null && sheet.preview.kind === "text"
                TextArea {
                    objectName: "previewText"
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    text: sheet.preview && sheet.preview.kind === "text" ? sheet.preview.text : ""
                    font.family: "monospace"
                    font.pixelSize: Theme.callout
                    color: Theme.colors.primary
                    padding: 16
                    background: null
                }
            }

            ColumnLayout {
                objectName: "previewOther"
                anchors.centerIn: parent
                visible: sheet.preview !== null && sheet.preview.kind === "other"
                spacing: 12
                Symbol {
                    Layout.alignment: Qt.AlignHCenter
                    name: "doc"
                    size: Theme.largeTitle
                    color: Theme.colors.tertiary
                }
                PlainText {
                    Layout.alignment: Qt.AlignHCenter
                    text: sheet.texts.noPreview || ""
                    font.pixelSize: Theme.callout
                    color: Theme.colors.secondary
                }
                PushButton {
                    objectName: "showInFolderButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: sheet.texts.showInFolder || ""
                    Accessible.name: text
                    onClicked: sheet.preview.showInFolder()
                }
            }
        }

        PlainText {
            Layout.fillWidth: true
            Layout.margins: 10
            visible: sheet.preview !== null && sheet.preview.textCut
            text: sheet.texts.textCut || ""
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Theme.caption
            color: Theme.colors.secondary
        }
    }
}
