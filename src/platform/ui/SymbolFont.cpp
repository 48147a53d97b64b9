#include "SymbolFont.h"

#include "platform/core/Log.h"

#include <QFontDatabase>
#include <QStringList>
#include <fontconfig/fontconfig.h>
#include <future>

namespace SymbolFont {

void hideWebFontCopies() {
    const QByteArray rules = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
                             "<fontconfig><selectfont><rejectfont><glob>" +
                             QByteArray(kWebFontFolder) + "/*</glob></rejectfont></selectfont></fontconfig>";
    // The desktop's configuration with the rule added, its fonts listed from
    // the caches, made the configuration Qt and every later caller use.
    FcConfig *config = FcInitLoadConfig();
    if (!config) {
        return;
    }
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(rules.constData()), FcTrue) ||
        !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config)) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("App"),
                    QStringLiteral("Symbol font: the desktop's font configuration stays as it is"));
    }
    FcConfigDestroy(config); // the current configuration keeps its own reference
}

QString load() {
    static const QStringList candidates = {
        QString::fromLatin1(kFontFolder) + QStringLiteral("/MaterialIcons-Regular.ttf"),
        QString::fromLatin1(kFontFolder) + QStringLiteral("/MaterialIcons-Regular.otf"),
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
