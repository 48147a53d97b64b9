import QtQuick
import QtQuick.Templates as T
import Corvane.Ui

// A pop-up choice among a list of texts, drawn in the theme's colours (the
// stock combo box keeps the desktop style's light colours in dark mode).
T.ComboBox {
    id: picker

    property ThemeColors colors: Theme.colors

    // The widest entry, so the closed button fits every choice.
    readonly property real widestText: {
        let widest = 0
        const texts = model || []
        for (let i = 0; i < texts.length; ++i)
            widest = Math.max(widest, metrics.advanceWidth(entryText(texts[i])))
        return widest
    }

    // An entry's text: the model's strings, or their `textRole` field.
    function entryText(entry) {
        return textRole !== "" && entry !== null && typeof entry === "object" ? String(entry[textRole]) : String(entry)
    }

    hoverEnabled: true
    leftPadding: 10
    rightPadding: 28
    topPadding: 5
    bottomPadding: 5
    implicitWidth: Math.max(90, widestText + leftPadding + rightPadding)
    implicitHeight: Math.max(28, implicitContentHeight + topPadding + bottomPadding)
    opacity: enabled ? 1 : 0.4

    FontMetrics {
        id: metrics
        font.pixelSize: Theme.body
    }

    contentItem: PlainText {
        Accessible.ignored: true
        text: picker.displayText
        font.pixelSize: Theme.body
        color: picker.colors.primary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: Symbol {
        x: picker.width - width - 9
        anchors.verticalCenter: picker.verticalCenter
        name: "chevron.up.chevron.down"
        size: Theme.caption
        color: picker.colors.secondary
    }
    background: Rectangle {
        radius: 6
        color: picker.colors.inkAt(picker.pressed ? 0.14 : (picker.hovered ? 0.11 : 0.08))
        FocusRing {
            shown: picker.visualFocus
            colors: picker.colors
        }
    }

    delegate: T.ItemDelegate {
        id: entry
        required property int index
        required property var modelData
        width: ListView.view ? ListView.view.width : implicitWidth
        leftPadding: 8
        rightPadding: 12
        topPadding: 4
        bottomPadding: 4
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        highlighted: picker.highlightedIndex === index
        hoverEnabled: true
        contentItem: PlainText {
            text: picker.entryText(entry.modelData)
            font.pixelSize: Theme.body
            font.weight: picker.currentIndex === entry.index ? Font.DemiBold : Font.Normal
            color: entry.highlighted ? "white" : picker.colors.primary
        }
        background: Rectangle {
            radius: 4
            color: entry.highlighted ? picker.colors.accent : "transparent"
        }
    }

    popup: T.Popup {
        y: picker.height + 4
        width: Math.max(picker.width, list.contentItem.childrenRect.width + 10)
        implicitHeight: Math.min(list.contentHeight + topPadding + bottomPadding, 320)
        padding: 5
        contentItem: ListView {
            id: list
            clip: true
            implicitHeight: contentHeight
            model: picker.delegateModel
            currentIndex: picker.highlightedIndex
        }
        background: Rectangle {
            radius: 8
            color: picker.colors.background
            border.width: 1
            border.color: picker.colors.glassBorder
            SoftShadow {
                z: -1
                anchors.fill: parent
                radius: parent.radius
                blur: 12
                offsetY: 5
                color: picker.colors.glassShadowWide
            }
        }
    }
}
