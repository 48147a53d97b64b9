/*
 * Bundles a store context, a library store and a home view model into one object that owns them,
 * and forwards uploads, imports and error queries to the view model. The three are built as a
 * chain, each on the one before. The factory at the end makes a separate bundle for each request,
 * while completeTask makes a temporary one for a single operation.
 */
#include "LibraryHomeModel.h"

#include "home/HomeViewModel.h"
#include "home/ObjectStoreHomeLibraryStore.h"
#include "platform/store/StoreContext.h"

// The header's member order is the build order: the store is made from the context and the model
// from the store. Reordering those members would dereference a pointer that is not set yet.
LibraryHomeModel::LibraryHomeModel(QSharedPointer<StoreContainer> library)
    : m_context(std::make_unique<StoreContext>(std::move(library))),
      m_store(std::make_unique<ObjectStoreHomeLibraryStore>(*m_context)),
      m_model(std::make_unique<HomeViewModel>(*m_store)) {}

// The member types are complete here, as their deletion requires; the header only forward-declares
// them.
LibraryHomeModel::~LibraryHomeModel() = default;

// Returns the model's task directly, so nothing here prolongs this object's life while the upload
// runs.
QCoro::Task<int> LibraryHomeModel::uploadPendingRecordings() {
    return m_model->uploadPendingRecordings();
}

QCoro::Task<bool> LibraryHomeModel::importAudio(QString path, std::optional<QString> title) {
    return m_model->importAudio(std::move(path), std::move(title));
}

std::optional<QString> LibraryHomeModel::actionError() const {
    return m_model->actionError();
}

void LibraryHomeModel::clearActionError() {
    m_model->clearActionError();
}

// Has to be a coroutine: `home` lives in its frame until the await is over. Returning the inner
// task directly would destroy the model, store and context as soon as the function returned.
QCoro::Task<bool> LibraryHomeModel::completeTask(QSharedPointer<StoreContainer> library, QUuid taskId) {
    LibraryHomeModel home(std::move(library));
    QCoro::Task<bool> completing = home.viewModel().completeTask(taskId);
    const bool completed = co_await std::move(completing);
    co_return completed;
}

std::shared_ptr<HomeModelProtocol> LibraryHomeModels::makeHomeModel(QSharedPointer<StoreContainer> library) {
    return std::make_shared<LibraryHomeModel>(std::move(library));
}
