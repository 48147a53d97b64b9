#include "SymbolFont.h"

#include "platform/core/Log.h"

#include <QFontDatabase>
#include <QStringList>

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

QString family() {
    static const QString loaded = load();
    return loaded;
}

} // namespace SymbolFont
