/*
 * Checks when the scene should be drawn in software, one table row at a time. Each row builds a
 * made-up machine from a temporary device folder and a set of environment variables, and hands
 * both to softwareScene(), so the host's own devices and variables need not match the row.
 */
#include "platform/ui/SceneRendererChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SceneRendererChoice, SoftwareOnlyWhereOpenGLWouldBeEmulated) {
    struct Case {
        const char *name;
        QStringList nodes; // under the device folder; a trailing "/" makes a folder
        QList<std::pair<QString, QString>> variables;
        bool software;
    };
    const QString render = QStringLiteral("dri/renderD128");
    // The last two rows have no device at all, which in the first row means software. The user's
    // own Qt Quick setting outranks that, so they expect false. The Mesa rows work the other way:
    // a render node is there, yet the variable decides.
    const QList<Case> cases = {
        {"no device", {}, {}, true},
        {"only other entries under dri", {QStringLiteral("dri/by-path/")}, {}, true},
        {"render node", {render}, {}, false},
        {"card node", {QStringLiteral("dri/card0")}, {}, false},
        {"proprietary driver's node", {QStringLiteral("nvidiactl")}, {}, false},
        {"Mesa told to draw in software", {render}, {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, true},
        {"Mesa told so in words", {render}, {{"LIBGL_ALWAYS_SOFTWARE", "Yes"}}, true},
        {"software drawing turned off", {render}, {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, false},
        {"software drawing turned off in words", {render}, {{"LIBGL_ALWAYS_SOFTWARE", "no"}}, false},
        {"emulating driver chosen", {render}, {{"GALLIUM_DRIVER", "llvmpipe"}}, true},
        {"hardware driver chosen", {render}, {{"GALLIUM_DRIVER", "radeonsi"}}, false},
        {"the user's Qt Quick backend", {}, {{"QT_QUICK_BACKEND", "rhi"}}, false},
        {"the user's graphics interface", {}, {{"QSG_RHI_BACKEND", "opengl"}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so that nodes from one row can't leak into the next.
        QTemporaryDir devices;
        ASSERT_TRUE(devices.isValid());
        for (const QString &node : c.nodes) {
            const QString path = devices.filePath(node);
            if (node.endsWith(QLatin1Char('/'))) {
                ASSERT_TRUE(QDir().mkpath(path));
                continue;
            }
            // Opening a file for writing does not create its folder, so "dri" has to exist before
            // "dri/renderD128".
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            // An empty ordinary file is enough to play a device node, because the rows depend on
            // names, not on file types.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        SceneRendererChoice::Machine machine;
        for (const auto &[name, value] : c.variables) {
            machine.environment.insert(name, value);
        }
        machine.devices = devices.path();
        EXPECT_EQ(SceneRendererChoice::softwareScene(machine), c.software);
    }
}
