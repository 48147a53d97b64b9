pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Note

// The note's tag menu for the metadata line: the account's tags with a check
// on the note's one, removing the tag, and the sheet that creates a new tag.
// Shown only while tags are switched on.
Item {
    id: tagsRow
    objectName: "noteTagsRow"

    property var note: null
    property var home: null
    property var player: null
    property var detail: null
    property var tools: null

    readonly property alias tags: tagsModel
    readonly property var t: tagsModel.texts

    visible: tagsModel.tagsEnabled
    // The whole name's width, in whole pixels as layouts hand them out; given
    // less, the name is elided.
    implicitWidth: Math.ceil(tagSymbol.width + 4 + tagLabel.implicitWidth + 12)
    implicitHeight: menuButton.implicitHeight

    NoteTagsModel {
        id: tagsModel
        tools: tagsRow.tools
        home: tagsRow.home
    }

    MenuButton {
        id: menuButton
        objectName: "tagMenuButton"
        width: tagsRow.width
        menu: tagMenu
        Accessible.name: tagsModel.label
        contentItem: HoverTarget {
            size: 28
            RowLayout {
                spacing: 4
                Symbol { id: tagSymbol; name: "tag"; size: Theme.callout; color: Theme.colors.secondary }
                PlainText {
                    id: tagLabel
                    objectName: "tagMenuLabel"
                    Layout.maximumWidth: Math.max(0, tagsRow.width - tagSymbol.width - 4 - 12)
                    text: tagsModel.label
                    elide: Text.ElideRight
                    font.pixelSize: Theme.callout
                    color: Theme.colors.secondary
                }
            }
        }
    }

    PopupMenu {
        id: tagMenu
        objectName: "tagMenu"
        PopupMenuItem {
            objectName: "removeTagItem"
            text: tagsRow.t.removeTag
            symbol: tagsModel.removeSymbol
            onTriggered: tagsModel.removeTag()
        }
        PopupMenuSeparator {}
        Instantiator {
            model: tagsModel.items
            delegate: PopupMenuItem {
                required property var modelData
                objectName: "tagItem_" + modelData.name
                text: modelData.name
                symbol: modelData.symbol
                onTriggered: tagsModel.assignTag(modelData.id)
            }
            onObjectAdded: (index, object) => tagMenu.insertItem(index + 2, object)
            onObjectRemoved: (index, object) => tagMenu.removeItem(object)
        }
        PopupMenuSeparator {}
        PopupMenuItem {
            objectName: "addTagItem"
            text: tagsRow.t.addTag
            symbol: "plus"
            onTriggered: tagsModel.openNewTag()
        }
    }

    NewTagSheet {
        tags: tagsModel
        visible: tagsModel.showingNewTag
    }
}
