import QtQuick
import Corvane.Ui

// The dashboard's card surface: rounded 14, the card fill of the appearance
// and a hairline border inside its edge. Children are its content.
Rectangle {
    radius: 14
    color: Theme.colors.card
    border.width: 1
    border.color: Theme.colors.inkAt(0.07)
}
