#pragma once

#include "app/model/MacFirstDownloadProtocol.h"

class AIRepositoryProtocol;
class Clock;
class SyncRepositoryProtocol;

// The app model's maker of first downloads: each one is a MacSyncViewModel
// over a store context of its own on the opened library, kept alive together
// with it. viewModel() is the MacSyncViewModel the sync screen binds to.
class MacSyncFirstDownloads : public MacFirstDownloadFactory {
public:
    // Over the shared backend client and the system clock.
    MacSyncFirstDownloads();
    // Over the given sources (they must outlive every download made).
    MacSyncFirstDownloads(SyncRepositoryProtocol &repository, AIRepositoryProtocol &aiRepository,
                          Clock &clock);

    std::unique_ptr<MacFirstDownloadProtocol> makeFirstDownload(QSharedPointer<StoreContainer> library,
                                                                OnSynced onSynced) override;

private:
    SyncRepositoryProtocol *m_repository = nullptr;
    AIRepositoryProtocol *m_aiRepository = nullptr;
    Clock *m_clock = nullptr;
};
