import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The scrolling page of one settings tab; its children are laid out top to bottom.
ScrollView {
    id: form

    default property alias content: column.data

    contentWidth: availableWidth
    contentHeight: column.implicitHeight + 40
    clip: true

    ColumnLayout {
        id: column
        width: form.availableWidth - 48
        x: 24
        y: 20
        spacing: 18
    }
}
