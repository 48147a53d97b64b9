#include "SymbolFont.h"

#include "platform/core/Log.h"

#include <QFontDatabase>
#include <QStringList>
#include <future>

namespace SymbolFont {

QString load() {
    static const QStringList candidates = {
        QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.otf"),
    };
    for (const QString &path : candidates) {
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0) {
            return QFontDatabase::applicationFontFamilies(id).value(0);
        }
    }
    Log::tagged(QStringLiteral("⚠️"), QStringLiteral("App"), QStringLiteral("Symbol font not found"));
    return {};
}

namespace {

std::future<QString> &background() {
    static std::future<QString> loading;
    return loading;
}

} // namespace

void loadInBackground() {
    if (!background().valid()) {
        // The font database may be used from any thread.
        background() = std::async(std::launch::async, &load);
    }
}

QString family() {
    static const QString loaded = background().valid() ? background().get() : load();
    return loaded;
}

} // namespace SymbolFont
