#pragma once

#include "app/model/MacHomeModelProtocol.h"
#include "capture/MacRecordingImporting.h"

#include <QSharedPointer>
#include <QUuid>
#include <memory>

class MacHomeViewModel;
class StoreContainer;
class StoreContext;
class SwiftDataMacHomeLibraryStore;

// A home view model over a store context of its own on an open library (its
// other collaborators at the app's defaults), as the app model's upload pass,
// the recording session's save and the reminders' Done action use it. Main
// thread only.
class MacLibraryHomeModel : public MacHomeModelProtocol, public MacRecordingImporting {
public:
    explicit MacLibraryHomeModel(QSharedPointer<StoreContainer> library);
    ~MacLibraryHomeModel() override;

    MacHomeViewModel &viewModel() const { return *m_model; }

    QCoro::Task<int> uploadPendingRecordings() override;
    QCoro::Task<bool> importAudio(QString path, std::optional<QString> title) override;
    std::optional<QString> actionError() const override;
    void clearActionError() override;

    // Completes the stored task `taskId` of `library` on the backend and in the
    // store; true when it is completed afterwards.
    static QCoro::Task<bool> completeTask(QSharedPointer<StoreContainer> library, QUuid taskId);

private:
    std::unique_ptr<StoreContext> m_context;
    std::unique_ptr<SwiftDataMacHomeLibraryStore> m_store;
    std::unique_ptr<MacHomeViewModel> m_model;
};

// Makes a MacLibraryHomeModel for each request of the app model.
class MacLibraryHomeModels : public MacHomeModelFactory {
public:
    std::shared_ptr<MacHomeModelProtocol> makeHomeModel(QSharedPointer<StoreContainer> library) override;
};
