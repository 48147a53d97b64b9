import QtQuick

// A line of the app's own fixed text with markup (links in a localised
// sentence). Never for data: that is PlainText.
Text {
    textFormat: Text.StyledText
}
