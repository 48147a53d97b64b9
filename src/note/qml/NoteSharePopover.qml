pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Note
import Corvane.Tasks

// Sharing a note: the summary, transcript or whole note as text, print,
// e-mail, Markdown export, and the web page with its link options.
Popover {
    id: popover

    property var note
    property var home
    property var player
    property var detail
    property var tools
    // Anything with isOnline (Connectivity); online when null.
    property QtObject connectivity: null

    readonly property SharePopoverModel model: share
    readonly property var t: share.texts
    readonly property var toolsModel: share.tools
    readonly property bool published: toolsModel ? toolsModel.isPublished : false
    readonly property bool publishing: toolsModel ? toolsModel.isPublishing : false

    objectName: "noteSharePopover"
    width: 440
    leftPadding: 22
    rightPadding: 22
    bottomPadding: 22
    topPadding: 22 + arrowSize
    onOpened: share.appeared()

    SharePopoverModel {
        id: share
        tools: popover.tools
        home: popover.home
        connectivity: popover.connectivity
    }

    component Tile: PushButton {
        id: tile
        property string symbol
        Layout.fillWidth: true
        Layout.minimumHeight: 34
        Layout.preferredWidth: 1
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 6
            Item { Layout.fillWidth: true }
            Symbol { name: tile.symbol; size: Theme.callout; color: Theme.colors.primary }
            PlainText {
                Layout.maximumWidth: 150
                text: tile.text
                wrapMode: Text.Wrap
                maximumLineCount: 2
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: Theme.callout
                color: Theme.colors.primary
            }
            Item { Layout.fillWidth: true }
        }
    }
    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 52
        Layout.preferredHeight: 1
        color: Theme.colors.separator
    }

    contentItem: ColumnLayout {
        spacing: 20

        ColumnLayout {
            spacing: 4
            PlainText {
                text: popover.t.title
                font.pixelSize: Theme.title3
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            PlainText {
                text: popover.t.subtitle
                font.pixelSize: Theme.callout
                color: Theme.colors.secondary
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            rowSpacing: 10
            columnSpacing: 10
            Tile { objectName: "shareSummary"; symbol: "doc.text"; text: popover.t.summary; onClicked: share.shareSummary() }
            Tile { objectName: "shareTranscript"; symbol: "text.justify.left"; text: popover.t.transcript; onClicked: share.shareTranscript() }
            Tile { objectName: "sharePrint"; symbol: "printer"; text: popover.t.print; onClicked: share.print() }
            Tile { objectName: "shareEmail"; symbol: "envelope"; text: popover.t.email; onClicked: share.email() }
            Tile { objectName: "shareExport"; symbol: "square.and.arrow.down"; text: popover.t["export"]; onClicked: share.chooseExportFile() }
            Tile { objectName: "shareAll"; symbol: "square.and.arrow.up"; text: popover.t.share; onClicked: share.shareAll() }
        }

        OfflineNotice {
            Layout.fillWidth: true
            connectivity: popover.connectivity
            text: popover.t.offline
        }

        Rectangle {
            objectName: "publishCard"
            Layout.fillWidth: true
            implicitHeight: card.implicitHeight
            radius: 12
            color: Theme.colors.inkAt(0.04)
            border.width: 1
            border.color: Theme.colors.inkAt(0.08)
            enabled: share.isOnline
            opacity: enabled ? 1 : 0.5

            ColumnLayout {
                id: card
                width: parent.width
                spacing: 0

                NoteShareOptionRow {
                    objectName: "publishRow"
                    Layout.fillWidth: true
                    symbol: "globe"
                    title: popover.t.publish
                    subtitle: popover.t.publishSubtitle
                    checked: popover.published
                    busy: popover.publishing
                    onToggleRequested: share.toggleRow("publish")
                }
                Divider { visible: popover.published }
                RowLayout {
                    objectName: "linkRow"
                    visible: popover.published
                    Layout.fillWidth: true
                    Layout.margins: 14
                    spacing: 10
                    Symbol { Layout.preferredWidth: 22; name: "link"; color: Theme.colors.secondary }
                    TextEdit {
                        objectName: "linkText"
                        Layout.fillWidth: true
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        text: share.linkText
                        font.pixelSize: Theme.callout
                        color: Theme.colors.primary
                        clip: true
                    }
                    PushButton {
                        objectName: "copyLinkButton"
                        text: popover.t.copyUrl
                        enabled: share.hasLink
                        Accessible.name: text
                        onClicked: share.copyLink()
                    }
                }
                Divider { visible: popover.published }
                NoteShareOptionRow {
                    objectName: "viewOnceRow"
                    visible: popover.published
                    Layout.fillWidth: true
                    symbol: "eye.slash"
                    title: popover.t.viewOnce
                    subtitle: popover.t.viewOnceSubtitle
                    checked: popover.toolsModel ? popover.toolsModel.viewOnce : false
                    busy: popover.publishing
                    onToggleRequested: share.toggleRow("viewOnce")
                }
                Divider { visible: popover.published }
                NoteShareOptionRow {
                    objectName: "expiryRow"
                    visible: popover.published
                    Layout.fillWidth: true
                    symbol: "clock"
                    title: popover.t.expiry
                    subtitle: popover.t.expirySubtitle
                    checked: popover.toolsModel ? popover.toolsModel.hasExpiry : false
                    busy: popover.publishing
                    onToggleRequested: share.toggleRow("expiry")
                }
                RowLayout {
                    objectName: "expiryFields"
                    visible: popover.published && popover.toolsModel && popover.toolsModel.hasExpiry
                    Layout.fillWidth: true
                    Layout.leftMargin: 52
                    Layout.rightMargin: 14
                    Layout.bottomMargin: 14
                    spacing: 8
                    PlainText { text: popover.t.expires; font.pixelSize: Theme.body; color: Theme.colors.primary }
                    Item { Layout.fillWidth: true }
                    TaskTextField {
                        objectName: "expiryDateField"
                        text: share.expiryDateText
                        inputMask: "9999-99-99"
                        Accessible.name: popover.t.expires
                        onEditingFinished: if (!share.setExpiryDateText(text)) text = share.expiryDateText
                    }
                    TaskTextField {
                        objectName: "expiryTimeField"
                        text: share.expiryTimeText
                        inputMask: "99:99"
                        Accessible.name: popover.t.expires
                        onEditingFinished: if (!share.setExpiryTimeText(text)) text = share.expiryTimeText
                    }
                }
                Divider { visible: popover.published }
                NoteShareOptionRow {
                    objectName: "passwordRow"
                    visible: popover.published
                    Layout.fillWidth: true
                    symbol: "lock"
                    title: popover.t.password
                    subtitle: popover.t.passwordSubtitle
                    checked: popover.toolsModel ? popover.toolsModel.isPasswordProtected : false
                    busy: popover.publishing
                    onToggleRequested: share.toggleRow("password")
                }
                RowLayout {
                    objectName: "passwordFields"
                    visible: popover.published && popover.toolsModel && popover.toolsModel.isPasswordProtected
                    Layout.fillWidth: true
                    Layout.leftMargin: 52
                    Layout.rightMargin: 14
                    Layout.bottomMargin: 14
                    spacing: 8
                    TaskTextField {
                        objectName: "passwordField"
                        Layout.fillWidth: true
                        echoMode: TextInput.Password
                        placeholderText: popover.t.password
                        text: popover.toolsModel ? popover.toolsModel.password : ""
                        Accessible.name: popover.t.password
                        onTextEdited: popover.toolsModel.password = text
                    }
                    PushButton {
                        objectName: "savePasswordButton"
                        prominent: true
                        text: popover.t.save
                        enabled: share.canSavePassword
                        Accessible.name: text
                        onClicked: share.savePassword()
                    }
                }
            }
        }

        RowLayout {
            objectName: "shareStatus"
            visible: share.statusLine !== SharePopoverModel.None
            Layout.fillWidth: true
            spacing: 6
            Spinner { visible: share.statusLine === SharePopoverModel.Updating; size: 12 }
            Symbol {
                visible: share.statusLine === SharePopoverModel.Status
                name: "checkmark.circle.fill"
                size: Theme.caption
                color: Theme.colors.secondary
            }
            PlainText {
                objectName: "shareStatusText"
                Layout.fillWidth: true
                text: share.statusText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
            }
        }
    }
}
