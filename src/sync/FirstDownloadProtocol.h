#pragma once

#include <QDateTime>
#include <QSharedPointer>
#include <functional>
#include <memory>

class QObject;
class StoreContainer;

// The first download of an account's library, as the app model holds it
// while the route is the first-download screen. The screen starts it.
class FirstDownloadProtocol {
public:
    virtual ~FirstDownloadProtocol() = default;

    // The download finished successfully (its screen shows the final button).
    virtual bool hasSucceeded() const = 0;
    // Stops a running download; nothing more is reported afterwards.
    virtual void cancel() = 0;
    // The model the first-download screen binds to.
    virtual QObject *viewModel() = 0;
};

// Makes the first-download model over a new store context of an open library.
class FirstDownloadFactory {
public:
    // Called once, after everything was downloaded and saved, with the moment
    // the download started (changes made on the server after it are fetched
    // by the next sync). Never called on failure or an expired session.
    using OnSynced = std::function<void(const QDateTime &startedAt)>;

    virtual ~FirstDownloadFactory() = default;

    virtual std::unique_ptr<FirstDownloadProtocol> makeFirstDownload(QSharedPointer<StoreContainer> library,
                                                                     OnSynced onSynced) = 0;
};
