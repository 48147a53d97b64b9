import QtQuick
import Corvane.Ui
import Corvane.RecordingUi

// The recording row as a card another feature's overlay loads, kept clear of
// the overlay's rounded sides: `card` is the row's model
// (RecordingNotchRowModel).
Item {
    id: holder

    required property var card

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight

    NotchRecordingRow {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        model: holder.card
        reduceMotion: Theme.reduceMotion
    }
}
