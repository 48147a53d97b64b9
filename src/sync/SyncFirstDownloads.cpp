/*
 * Builds first downloads, each owning a store context and the SyncViewModel that works on it. The
 * factory passes a callback that picks the model's sources, and the download calls it once, as
 * soon as its context exists.
 */
#include "sync/SyncFirstDownloads.h"

#include "platform/async/Clock.h"
#include "platform/store/StoreContext.h"
#include "sync/SyncViewModel.h"

namespace {

class FirstDownload : public FirstDownloadProtocol {
public:
    FirstDownload(QSharedPointer<StoreContainer> library, std::function<SyncViewModel *(StoreContext &)> make)
        : m_context(std::make_unique<StoreContext>(std::move(library))), m_model(make(*m_context)) {}
    ~FirstDownload() override {
        // The model goes first: a download still waiting stops before its context does.
        m_model.reset();
        m_context.reset();
    }

    bool hasSucceeded() const override { return m_model->state() == SyncViewModel::State::Success; }
    void cancel() override { m_model->cancel(); }
    QObject *viewModel() override { return m_model.get(); }

private:
    // Declared before m_model because members are initialised in this order and the model is built
    // from *m_context.
    std::unique_ptr<StoreContext> m_context;
    std::unique_ptr<SyncViewModel> m_model;
};

} // namespace

SyncFirstDownloads::SyncFirstDownloads() = default;

SyncFirstDownloads::SyncFirstDownloads(SyncRepositoryProtocol &repository, AIRepositoryProtocol &aiRepository,
                                       Clock &clock)
    : m_repository(&repository), m_aiRepository(&aiRepository), m_clock(&clock) {}

std::unique_ptr<FirstDownloadProtocol>
SyncFirstDownloads::makeFirstDownload(QSharedPointer<StoreContainer> library, OnSynced onSynced) {
    // Captures by reference, which holds because the constructor calls it before
    // makeFirstDownload() returns. The new model is owned by m_model.
    return std::make_unique<FirstDownload>(std::move(library), [&](StoreContext &context) {
        // The three pointers are set together, so one test covers them all.
        if (m_repository) {
            return new SyncViewModel(context, *m_repository, *m_aiRepository, std::move(onSynced), *m_clock);
        }
        return new SyncViewModel(context, std::move(onSynced));
    });
}
