// The yardstick for the app's start: the least Qt Quick program that shows a
// window (one Window with one Text) of the size of the app's main window, built
// and started like the app.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(QByteArrayLiteral("import QtQuick\n"
                                      "Window { width: 1180; height: 760; visible: true\n"
                                      "    Text { anchors.centerIn: parent; text: \"Minimal\" } }\n"));
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    return QGuiApplication::exec();
}
