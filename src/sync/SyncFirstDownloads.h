#pragma once

#include "sync/FirstDownloadProtocol.h"

class AIRepositoryProtocol;
class Clock;
class SyncRepositoryProtocol;

// The app model's maker of first downloads: each one is a SyncViewModel
// over a store context of its own on the opened library, kept alive together
// with it. viewModel() is the SyncViewModel the sync screen binds to.
class SyncFirstDownloads : public FirstDownloadFactory {
public:
    // Over the shared backend client and the system clock.
    SyncFirstDownloads();
    // Over the given sources (they must outlive every download made).
    SyncFirstDownloads(SyncRepositoryProtocol &repository, AIRepositoryProtocol &aiRepository, Clock &clock);

    std::unique_ptr<FirstDownloadProtocol> makeFirstDownload(QSharedPointer<StoreContainer> library,
                                                             OnSynced onSynced) override;

private:
    SyncRepositoryProtocol *m_repository = nullptr;
    AIRepositoryProtocol *m_aiRepository = nullptr;
    Clock *m_clock = nullptr;
};
