/*
 * Builds first downloads that own both a store context and the view model working on it. The
 * factory passes a maker function to the wrapper, which creates the context first and then the
 * model over it; the protocol calls are forwarded to that model.
 */
#include "sync/MacSyncFirstDownloads.h"

#include "platform/async/Clock.h"
#include "platform/store/StoreContext.h"
#include "sync/MacSyncViewModel.h"

namespace {

class FirstDownload : public MacFirstDownloadProtocol {
public:
    FirstDownload(QSharedPointer<StoreContainer> library,
                  std::function<MacSyncViewModel *(StoreContext &)> make)
        : m_context(std::make_unique<StoreContext>(std::move(library))), m_model(make(*m_context)) {}
    ~FirstDownload() override {
        // The model goes first: a download still waiting stops before its context does.
        m_model.reset();
        m_context.reset();
    }

    bool hasSucceeded() const override { return m_model->state() == MacSyncViewModel::State::Success; }
    void cancel() override { m_model->cancel(); }
    QObject *viewModel() override { return m_model.get(); }

private:
    // Declared before m_model because members are initialised in declaration order and the
    // constructor dereferences this context to build the model.
    std::unique_ptr<StoreContext> m_context;
    std::unique_ptr<MacSyncViewModel> m_model;
};

} // namespace

MacSyncFirstDownloads::MacSyncFirstDownloads() = default;

MacSyncFirstDownloads::MacSyncFirstDownloads(SyncRepositoryProtocol &repository,
                                             AIRepositoryProtocol &aiRepository, Clock &clock)
    : m_repository(&repository), m_aiRepository(&aiRepository), m_clock(&clock) {}

std::unique_ptr<MacFirstDownloadProtocol>
MacSyncFirstDownloads::makeFirstDownload(QSharedPointer<StoreContainer> library, OnSynced onSynced) {
    // Capturing by reference is enough: the wrapper's constructor calls this function before
    // makeFirstDownload returns, and nothing stores it.
    return std::make_unique<FirstDownload>(std::move(library), [&](StoreContext &context) {
        // The constructors set the three source pointers together or leave all null, so testing
        // one covers the others.
        if (m_repository) {
            return new MacSyncViewModel(context, *m_repository, *m_aiRepository, std::move(onSynced),
                                        *m_clock);
        }
        return new MacSyncViewModel(context, std::move(onSynced));
    });
}
