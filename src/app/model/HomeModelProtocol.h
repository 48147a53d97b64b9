#pragma once

#include <QCoroTask>
#include <QSharedPointer>
#include <memory>

class StoreContainer;

// The library model of the main window, as the app model uses the short-lived
// ones it makes for the upload-waiting pass and for recordings it starts.
class HomeModelProtocol {
public:
    virtual ~HomeModelProtocol() = default;

    // Uploads the local recordings still waiting for upload one after the
    // other; answers how many it uploaded (0 when it did nothing). Never fails.
    virtual QCoro::Task<int> uploadPendingRecordings() = 0;
};

// Makes a home model over a new store context of an open library (its other
// dependencies at their defaults).
class HomeModelFactory {
public:
    virtual ~HomeModelFactory() = default;

    virtual std::shared_ptr<HomeModelProtocol> makeHomeModel(QSharedPointer<StoreContainer> library) = 0;
};
