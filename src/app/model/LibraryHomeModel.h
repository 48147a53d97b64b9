#pragma once

#include "app/model/HomeModelProtocol.h"
#include "capture/RecordingImporting.h"

#include <QSharedPointer>
#include <QUuid>
#include <memory>

class HomeViewModel;
class StoreContainer;
class StoreContext;
class ObjectStoreHomeLibraryStore;

// A home view model over a store context of its own on an open library (its
// other collaborators at the app's defaults), as the app model's upload pass,
// the recording session's save and the reminders' Done action use it. Main
// thread only.
class LibraryHomeModel : public HomeModelProtocol, public RecordingImporting {
public:
    explicit LibraryHomeModel(QSharedPointer<StoreContainer> library);
    ~LibraryHomeModel() override;

    HomeViewModel &viewModel() const { return *m_model; }

    QCoro::Task<int> uploadPendingRecordings() override;
    QCoro::Task<bool> importAudio(QString path, std::optional<QString> title) override;
    std::optional<QString> actionError() const override;
    void clearActionError() override;

    // Completes the stored task `taskId` of `library` on the backend and in the
    // store; true when it is completed afterwards.
    static QCoro::Task<bool> completeTask(QSharedPointer<StoreContainer> library, QUuid taskId);

private:
    std::unique_ptr<StoreContext> m_context;
    std::unique_ptr<ObjectStoreHomeLibraryStore> m_store;
    std::unique_ptr<HomeViewModel> m_model;
};

// Makes a LibraryHomeModel for each request of the app model.
class LibraryHomeModels : public HomeModelFactory {
public:
    std::shared_ptr<HomeModelProtocol> makeHomeModel(QSharedPointer<StoreContainer> library) override;
};
