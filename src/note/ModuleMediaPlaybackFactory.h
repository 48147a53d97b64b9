#pragma once

#include "note/MediaPlayback.h"

// Playback on the media module (EngineMediaPlayback), opened at the first note
// played. open() gives null when the module can't be opened.
class ModuleMediaPlaybackFactory : public MediaPlaybackFactory {
public:
    std::unique_ptr<MediaPlayback> open(const QUrl &url) override;
    static ModuleMediaPlaybackFactory &shared();
};
