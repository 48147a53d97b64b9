/*
 * Carries the app from launch to the decision about its first screen. run() awaits the optional
 * prepare step, registers the device, refreshes the configuration and then reads the outcome from
 * the configuration service; a failed registration or fetch is logged and does not stop the
 * sequence. When registration answers with user 0, the stored session is wiped on the way and the
 * former user's ID is kept for signedOutUserID(). warmUp() does not depend on run() and handles
 * the craft catalogue. Both coroutines allow for the service being destroyed while they are
 * suspended.
 */
#include "app/model/StartupService.h"

#include "account/AccountServices.h"
#include "account/AccountStorage.h"
#include "account/AuthTokenStore.h"
#include "account/DefaultsSessionStore.h"
#include "account/DeviceIdentity.h"
#include "account/DeviceRegistrationRepository.h"
#include "account/GuestToken.h"
#include "app/model/DeviceService.h"
#include "app/model/VersionCheckService.h"
#include "backend/APIService.h"
#include "library/LibrarySchema.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/core/Log.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/store/StoreContainer.h"
#include "services/ConfigService.h"
#include "study/CraftTypeRepository.h"
#include "study/CraftTypeViewModel.h"

namespace {

const QString startupLogTag = QStringLiteral("Startup");

// Prefers the localized text of an AppError; one with empty text falls back, like other
// exceptions, to what(), read as UTF-8.
QString describe(const std::exception &error) {
    if (const auto *appError = dynamic_cast<const AppError *>(&error)) {
        const QString text = appError->localizedDescription();
        if (!text.isEmpty()) {
            return text;
        }
    }
    return QString::fromUtf8(error.what());
}

// Takes the service by value so that the coroutine frame owns a reference until registration
// finishes. The response is dropped, but an exception still reaches whoever awaits the task.
QCoro::Task<void> registerForGuestToken(std::shared_ptr<DeviceServiceProtocol> deviceService) {
    auto registering = deviceService->registerDevice();
    co_await std::move(registering);
}

} // namespace

StartupService::StartupService(std::shared_ptr<DeviceServiceProtocol> deviceService,
                               ConfigServiceProtocol &configService,
                               std::shared_ptr<VersionCheckServiceProtocol> versionService,
                               Defaults &defaults, QString currentVersion,
                               std::shared_ptr<CraftTypeRepositoryProtocol> craftRepository,
                               OpenCraftStore openCraftStore, QObject *parent)
    : QObject(parent), m_deviceService(std::move(deviceService)), m_configService(configService),
      m_versionService(std::move(versionService)), m_defaults(defaults),
      m_currentVersion(std::move(currentVersion)), m_craftRepository(std::move(craftRepository)),
      m_openCraftStore(std::move(openCraftStore)) {}

StartupService::~StartupService() = default;

std::unique_ptr<StartupService> StartupService::makeDefault() {
    Defaults &defaults = JsonFileDefaults::standard();
    auto deviceService = std::make_shared<DeviceService>(
        std::make_shared<DeviceRegistrationRepository>(APIService::shared()), defaults);
    // The callback holds its own reference to the device service that run() also uses, so it stays
    // usable after the StartupService is gone.
    GuestToken::setSharedRegister([deviceService] { return registerForGuestToken(deviceService); });
    auto service = std::make_unique<StartupService>(
        deviceService, ConfigService::shared(), std::make_shared<VersionCheckService>(), defaults,
        DeviceIdentity::currentAppVersion(), std::make_shared<CraftTypeRepository>(APIService::shared()),
        &StartupService::openDefaultCraftStore);
    // The keyring may ask the user to unlock it: the window keeps painting meanwhile.
    service->setPrepare(&AccountServices::load);
    return service;
}

QSharedPointer<StoreContainer> StartupService::openDefaultCraftStore() {
    const QString folder = AccountStorage::applicationSupportDirectory() + QStringLiteral("/Corvane/Catalog");
    return StoreContainer::open(folder + QStringLiteral("/CraftTypes.store"),
                                LibrarySchema::catalogueSchema());
}

const QStringList &StartupService::signedOutKeys() {
    // Built on the first call, not at program start, so it does not depend on the order in which
    // constants of other files are initialized.
    static const QStringList keys{
        DefaultsSessionStore::userIDKey,
        QStringLiteral("user_name"),
        QStringLiteral("user_email"),
        QStringLiteral("user_details_data"),
        QStringLiteral("auto_generate_title"),
        QStringLiteral("auto_generate_summary"),
        QStringLiteral("auto_generate_tasks"),
        QStringLiteral("auto_generate_tags"),
        QStringLiteral("live_transcription_enabled_user"),
    };
    return keys;
}

QCoro::Task<StartupOutcome> StartupService::run() {
    // Tested after each await, in the catch blocks too, before a member is used again. Once the
    // service is gone, ready() merely ends the coroutine and carries no decision.
    LifetimeGuard alive(this);
    // This local reference keeps the device service alive through its await even if the
    // StartupService is destroyed meanwhile.
    std::shared_ptr<DeviceServiceProtocol> deviceService = m_deviceService;
    if (m_prepare) {
        auto preparing = m_prepare();
        co_await std::move(preparing);
        if (!alive) {
            co_return StartupOutcome::ready();
        }
    }
    try {
        auto registering = deviceService->registerDevice();
        const DeviceRegistrationResponse response = co_await std::move(registering);
        if (!alive) {
            co_return StartupOutcome::ready();
        }
        if (response.success && response.data) {
            // Only user 0 touches the stored session; with another ID the token in the response is
            // not saved here.
            if (response.data->userId == 0) {
                clearSignedOutSession(response.data->token);
            }
            Log::tagged(QStringLiteral("✅"), startupLogTag, QStringLiteral("Device registered"));
        } else {
            Log::tagged(QStringLiteral("⚠️"), startupLogTag,
                        QStringLiteral("Device registration warning: ") + response.message);
        }
    } catch (const std::exception &error) {
        if (!alive) {
            co_return StartupOutcome::ready();
        }
        Log::tagged(QStringLiteral("⚠️"), startupLogTag,
                    QStringLiteral("Device registration failed: ") + describe(error));
    }

    try {
        auto fetching = m_configService.fetchConfig();
        co_await std::move(fetching);
        if (!alive) {
            co_return StartupOutcome::ready();
        }
        Log::tagged(QStringLiteral("✅"), startupLogTag, QStringLiteral("Config fetched"));
    } catch (const std::exception &error) {
        if (!alive) {
            co_return StartupOutcome::ready();
        }
        Log::tagged(QStringLiteral("⚠️"), startupLogTag,
                    QStringLiteral("Config fetch failed: ") + describe(error));
    }
    // Also reached after a failed fetch; the decision then rests on whatever configuration the
    // service holds.
    co_return decideOutcome();
}

void StartupService::clearSignedOutSession(const QString &token) {
    // Must be read before the loop, because userIDKey is among the keys it removes.
    m_signedOutUserID = m_defaults.integer(DefaultsSessionStore::userIDKey);
    for (const QString &key : signedOutKeys()) {
        m_defaults.remove(key);
    }
    m_defaults.set(DefaultsSessionStore::loggedInKey, false);
    AuthTokenStore::forDefaults(m_defaults).saveToken(token);
}

StartupOutcome StartupService::decideOutcome() const {
    // Maintenance is tested first, so it wins when a forced update is due as well.
    if (m_configService.isMaintenanceEnabled()) {
        return StartupOutcome::maintenance(m_configService.maintenanceMessage());
    }
    const std::optional<QString> required = m_configService.macAppUpdateForceVersion();
    // The required version itself is still accepted: with "2.1" required, "2.0.5" leads to the
    // forced update, while "2.1" and "2.1.0" go on to ready. With no required version the
    // comparison is skipped.
    if (required && m_versionService->isVersionOlder(m_currentVersion, *required)) {
        return StartupOutcome::forceUpdate();
    }
    return StartupOutcome::ready();
}

QCoro::Task<void> StartupService::warmUp() {
    // An opened store is kept for later calls. After a failed open the member stays null, so the
    // next warmUp() tries again.
    if (!m_craftContainer) {
        try {
            m_craftContainer = m_openCraftStore();
        } catch (const std::exception &error) {
            Log::tagged(QStringLiteral("⚠️"), startupLogTag,
                        QStringLiteral("Craft storage unavailable: ") + describe(error));
            co_return;
        }
    }
    // The model and the repository live in this frame: the service may go away meanwhile.
    std::shared_ptr<CraftTypeRepositoryProtocol> repository = m_craftRepository;
    CraftTypeViewModel craftTypes(*repository, m_craftContainer);
    auto loading = craftTypes.loadCraftTypes();
    co_await std::move(loading);
}
