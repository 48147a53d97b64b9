import QtQuick
import Corvane.Ui
import Corvane.Study

// The study card gradient, from the top-leading to the bottom-trailing
// corner, filling a rounded rectangle (a circle when `radius` is half the side).
Canvas {
    id: fill

    property real radius: 0
    property bool dark: Theme.dark
    readonly property color startColor: StudyPalette.gradientStartColor(dark)
    readonly property color endColor: StudyPalette.gradientEndColor(dark)

    onStartColorChanged: requestPaint()
    onEndColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onRadiusChanged: requestPaint()

    onPaint: {
        const context = getContext("2d");
        context.reset();
        const gradient = context.createLinearGradient(0, 0, width, height);
        gradient.addColorStop(0, startColor);
        gradient.addColorStop(1, endColor);
        context.fillStyle = gradient;
        context.beginPath();
        context.roundedRect(0, 0, width, height, radius, radius);
        context.fill();
    }
}
