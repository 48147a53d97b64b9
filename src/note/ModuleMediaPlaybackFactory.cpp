/*
 * Opens playback through the media module, passing ownership to the caller and turning an
 * AudioError into null; other exceptions pass through.
 */
#include "note/ModuleMediaPlaybackFactory.h"

#include "platform/audio/AudioError.h"
#include "platform/media/MediaModule.h"

std::unique_ptr<MediaPlayback> ModuleMediaPlaybackFactory::open(const QUrl &url) {
    try {
        return std::unique_ptr<MediaPlayback>(MediaModule::functions().openPlayback(url));
    } catch (const AudioError &) {
        return nullptr; // logged where the module failed to open
    }
}

ModuleMediaPlaybackFactory &ModuleMediaPlaybackFactory::shared() {
    static ModuleMediaPlaybackFactory factory;
    return factory;
}
