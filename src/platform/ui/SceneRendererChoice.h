#pragma once

#include <QProcessEnvironment>
#include <QString>

// Where OpenGL would only be emulated on the processor (no graphics device to
// draw with, or Mesa told to draw in software), the app's windows are drawn by
// Qt Quick's own software renderer instead: it starts faster and holds far less
// memory than an emulated OpenGL, which loads a compiler and keeps a drawing
// thread per core. A renderer the user chose through Qt's variables is kept.
class SceneRendererChoice {
public:
    struct Machine {
        QProcessEnvironment environment;
        // The folder holding the device nodes ("dri/renderD128", "nvidiactl").
        QString devices = QStringLiteral("/dev");
    };

    static bool softwareScene(const Machine &machine);

    // Decides for this process; call before the first window is made.
    static void applyForThisMachine();
};
