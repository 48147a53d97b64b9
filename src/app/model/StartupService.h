#pragma once

#include "app/model/StartupServing.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ConfigServiceProtocol;
class CraftTypeRepositoryProtocol;
class Defaults;
class DeviceServiceProtocol;
class StoreContainer;
class VersionCheckServiceProtocol;

// The launch tasks: registers this computer (noticing when the backend no
// longer binds it to the stored user), refreshes the remote configuration and
// decides between maintenance, forced update and ready from the configuration
// in force. The warm-up opens the craft catalogue once and refreshes it.
// Main thread; the service may be released while a run is suspended.
class StartupService : public QObject, public StartupServing {
    Q_OBJECT
public:
    // Opens the craft catalogue store; throws (StoreError) when it cannot.
    using OpenCraftStore = std::function<QSharedPointer<StoreContainer>()>;
    // Readies what the first request needs (the token and device UUID from
    // secure storage); never fails.
    using Prepare = std::function<QCoro::Task<void>()>;

    StartupService(std::shared_ptr<DeviceServiceProtocol> deviceService, ConfigServiceProtocol &configService,
                   std::shared_ptr<VersionCheckServiceProtocol> versionService, Defaults &defaults,
                   QString currentVersion, std::shared_ptr<CraftTypeRepositoryProtocol> craftRepository,
                   OpenCraftStore openCraftStore, QObject *parent = nullptr);
    ~StartupService() override;

    // Over the shared backend client, the shared configuration, the standard
    // defaults and this build's version. Also hands its device registration
    // to the guest token.
    static std::unique_ptr<StartupService> makeDefault();
    // "Corvane/Catalog/CraftTypes.store" in the application data directory.
    static QSharedPointer<StoreContainer> openDefaultCraftStore();

    // Awaited first by every run; none by default (makeDefault sets the account's).
    void setPrepare(Prepare prepare) { m_prepare = std::move(prepare); }

    QCoro::Task<StartupOutcome> run() override;
    QCoro::Task<void> warmUp() override;
    std::optional<qint64> signedOutUserID() const override { return m_signedOutUserID; }

    // Removed, in this order, when the backend reports the device signed out.
    static const QStringList &signedOutKeys();

private:
    void clearSignedOutSession(const QString &token);
    StartupOutcome decideOutcome() const;

    std::shared_ptr<DeviceServiceProtocol> m_deviceService;
    ConfigServiceProtocol &m_configService;
    std::shared_ptr<VersionCheckServiceProtocol> m_versionService;
    Defaults &m_defaults;
    QString m_currentVersion;
    std::shared_ptr<CraftTypeRepositoryProtocol> m_craftRepository;
    OpenCraftStore m_openCraftStore;
    Prepare m_prepare;
    QSharedPointer<StoreContainer> m_craftContainer;
    std::optional<qint64> m_signedOutUserID;
};
