/*
 * Decides whether Qt Quick should draw in software, from environment variables first and device
 * nodes second. The order matters: a renderer chosen through Qt's variables ends the decision
 * before Mesa's variables or the devices are looked at.
 */
#include "SceneRendererChoice.h"

#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <unistd.h>

namespace {

// Read as Mesa reads its switches: only these words turn one on.
bool isOn(const QProcessEnvironment &environment, const QString &name) {
    // The value is trimmed and lowercased before the lookup, so " TRUE " counts as on, while "on"
    // and "2" do not.
    static const QStringList on = {QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("y"),
                                   QStringLiteral("yes")};
    return on.contains(environment.value(name).trimmed().toLower());
}

bool usable(const QString &path) {
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
}

// A node the user may open that a hardware OpenGL driver draws through.
bool hasGraphicsDevice(const QString &devices) {
    const QDir dri(devices + QStringLiteral("/dri"));
    const QStringList nodes =
        dri.entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System | QDir::Files);
    for (const QString &node : nodes) {
        if (usable(dri.filePath(node))) {
            return true;
        }
    }
    // Reached when no node under dri can be both read and written, or when that folder does not
    // exist.
    return usable(devices + QStringLiteral("/nvidiactl"));
}

} // namespace

bool SceneRendererChoice::softwareScene(const Machine &machine) {
    const QProcessEnvironment &environment = machine.environment;
    // A variable set to an empty string counts as unset here.
    if (!environment.value(QStringLiteral("QT_QUICK_BACKEND")).isEmpty() ||
        !environment.value(QStringLiteral("QSG_RHI_BACKEND")).isEmpty()) {
        return false;
    }
    if (isOn(environment, QStringLiteral("LIBGL_ALWAYS_SOFTWARE"))) {
        return true;
    }
    static const QStringList emulated = {QStringLiteral("llvmpipe"), QStringLiteral("softpipe"),
                                         QStringLiteral("swr")};
    if (emulated.contains(environment.value(QStringLiteral("GALLIUM_DRIVER")).trimmed().toLower())) {
        return true;
    }
    return !hasGraphicsDevice(machine.devices);
}

void SceneRendererChoice::applyForThisMachine() {
    Machine machine;
    machine.environment = QProcessEnvironment::systemEnvironment();
    if (softwareScene(machine)) {
        // Qt Quick takes the graphics API into account when a window's scene graph starts, so it
        // must be set before that.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}
