import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// A caption under the rows of a section.
PlainText {
    Layout.fillWidth: true
    wrapMode: Text.Wrap
    font.pixelSize: Theme.caption
    color: Theme.colors.secondary
}
