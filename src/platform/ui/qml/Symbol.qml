import QtQuick
import Corvane.Ui

// One of the app's symbols ("waveform", "doc.text", "star.fill", …) from the icon font.
// `size` is the text size it stands beside; the glyph is drawn a little larger so
// its outline matches the height of that text.
PlainText {
    id: symbol

    property string name
    property real size: Theme.body

    text: Symbols.glyph(name)
    font.family: Symbols.fontFamily
    font.pixelSize: Math.round(size * 1.25)
    color: Theme.colors.primary
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
