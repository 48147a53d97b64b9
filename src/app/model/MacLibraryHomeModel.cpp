/*
 * Gives a caller a home view model that comes with its own store context on an open library. The
 * object owns the context, the store on it and the model on that store, and passes uploads,
 * imports and error queries to the model. For completing one task a static coroutine creates such
 * an object, awaits the work and lets the object go. The factory returns a new one per call.
 */
#include "MacLibraryHomeModel.h"

#include "home/MacHomeViewModel.h"
#include "home/SwiftDataMacHomeLibraryStore.h"
#include "platform/store/StoreContext.h"

// Each step dereferences the pointer made before it, so the header must keep the order context,
// store, model. Destruction then runs from the model back to the context.
MacLibraryHomeModel::MacLibraryHomeModel(QSharedPointer<StoreContainer> library)
    : m_context(std::make_unique<StoreContext>(std::move(library))),
      m_store(std::make_unique<SwiftDataMacHomeLibraryStore>(*m_context)),
      m_model(std::make_unique<MacHomeViewModel>(*m_store)) {}

MacLibraryHomeModel::~MacLibraryHomeModel() = default;

QCoro::Task<int> MacLibraryHomeModel::uploadPendingRecordings() {
    return m_model->uploadPendingRecordings();
}

// Both arguments are taken by value and moved on, so the model receives them without another copy
// here.
QCoro::Task<bool> MacLibraryHomeModel::importAudio(QString path, std::optional<QString> title) {
    return m_model->importAudio(std::move(path), std::move(title));
}

std::optional<QString> MacLibraryHomeModel::actionError() const {
    return m_model->actionError();
}

void MacLibraryHomeModel::clearActionError() {
    m_model->clearActionError();
}

// `home` stays in the coroutine frame across the await, which keeps the model and its store
// context alive until the result is in. An exception passes to the awaiting caller after `home` is
// destroyed.
QCoro::Task<bool> MacLibraryHomeModel::completeTask(QSharedPointer<StoreContainer> library, QUuid taskId) {
    MacLibraryHomeModel home(std::move(library));
    QCoro::Task<bool> completing = home.viewModel().completeTask(taskId);
    const bool completed = co_await std::move(completing);
    co_return completed;
}

// The container is shared between the models made from it, but each gets a context of its own.
std::shared_ptr<MacHomeModelProtocol>
MacLibraryHomeModels::makeHomeModel(QSharedPointer<StoreContainer> library) {
    return std::make_shared<MacLibraryHomeModel>(std::move(library));
}
