/*
 * Drives the start sequence against in-memory fakes and checks three results: the outcome, the log
 * lines, and what is left in the defaults and the token store. The fixture owns the fakes and
 * builds a fresh service on demand, so a test sets up the answers first, runs the service and then
 * inspects the shared state. The fakes report failure by throwing inside a coroutine, which the
 * caller meets when it awaits the task. Further tests cover version comparison and the device
 * description sent on registration. The last two hold the keyring step open to check that
 * registration waits for it, but not beyond a limit.
 */
#include "app/model/StartupService.h"
#include "account/AccountServices.h"
#include "account/AuthTokenStore.h"
#include "account/BackgroundTokenStorage.h"
#include "account/DefaultsSessionStore.h"
#include "account/DeviceIdentity.h"
#include "account/PersistentDeviceUUID.h"
#include "app/model/DeviceService.h"
#include "app/model/VersionCheckService.h"
#include "library/CraftType.h"
#include "library/LibrarySchema.h"
#include "platform/async/ManualClock.h"
#include "platform/core/Log.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/keychain/KeychainWorker.h"
#include "platform/keychain/MemoryKeychain.h"
#include "platform/store/StoreContainer.h"
#include "platform/store/StoreContext.h"
#include "platform/store/StoreError.h"
#include "services/ConfigServiceProtocol.h"
#include "study/CraftTypeRepositoryProtocol.h"

#include "QStringPrinter.h"
#include "RunSync.h"

#include <QCoroFuture>
#include <QFile>
#include <QJsonObject>
#include <QPromise>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The user ID decides whether the answer carries data at all: the check is for presence, not for a
// non-zero number. So registration(true, 0) has data with user 0, while registration(true,
// std::nullopt) is a success without data.
DeviceRegistrationResponse registration(bool success, std::optional<qint64> userId,
                                        const QString &message = QStringLiteral("ok")) {
    DeviceRegistrationResponse response;
    response.statusCode = 200;
    response.success = success;
    response.message = message;
    if (userId) {
        response.data = DeviceRegistrationResponseData{QStringLiteral("token-of-device"), 3, *userId};
    }
    return response;
}

class FakeDeviceService : public DeviceServiceProtocol {
public:
    QCoro::Task<DeviceRegistrationResponse> registerDevice() override {
        // Counted before the failure check, so failed requests count too. The throw below sits in
        // a coroutine body, so the exception is kept in the task and surfaces where it is awaited,
        // not at the call.
        ++calls;
        if (!answer) {
            throw AppError(QStringLiteral("The Internet connection appears to be offline."));
        }
        const DeviceRegistrationResponse copy = *answer;
        co_return copy;
    }
    std::optional<DeviceRegistrationResponse> answer; // nullopt: the request fails
    int calls = 0;
};

// A successful fetch copies the list into the cache and returns an empty response, so the fetched
// values can be seen only through cachedConfig(). A failed fetch leaves the earlier cache in
// force.
class FakeConfig : public ConfigServiceProtocol {
public:
    QCoro::Task<APIResponse<ConfigResponseData>> fetchConfig(RequestContext) override {
        if (!fetched) {
            throw AppError(QStringLiteral("Request timed out."));
        }
        cached = fetched;
        co_return APIResponse<ConfigResponseData>{};
    }
    std::optional<ConfigList> cachedConfig() const override { return cached; }

    std::optional<ConfigList> cached;  // in force before the fetch
    std::optional<ConfigList> fetched; // nullopt: the fetch fails
};

class FakeCraftTypes : public CraftTypeRepositoryProtocol {
public:
    QCoro::Task<QList<CraftTypeDTO>> fetchCraftTypes(RequestContext) override {
        ++calls;
        const QList<CraftTypeDTO> copy = types;
        co_return copy;
    }
    QList<CraftTypeDTO> types;
    int calls = 0;
};

class StartupServiceTest : public ::testing::Test {
protected:
    // The token slot outlives a single fixture, so it is emptied before and after each test to
    // keep one test's token out of the next. The sink captures this fixture and must be replaced
    // before the fixture dies; the destructor body does that while the captured lines still exist.
    StartupServiceTest() {
        AuthTokenStore::resetMemorySlot();
        previousSink = Log::setSink([this](const QString &line) { lines.append(line); });
    }
    ~StartupServiceTest() override {
        Log::setSink(previousSink);
        AuthTokenStore::resetMemorySlot();
    }

    // Builds a new service and destroys the previous one, so a reference from an earlier call
    // dangles after the next. Defaults, fakes and store folder carry over, which lets a test loop
    // over cases with a new service each time.
    StartupService &service(const QString &version = QStringLiteral("1.2")) {
        made = std::make_unique<StartupService>(
            device, config, std::make_shared<VersionCheckService>(), defaults, version, craftTypes, [this] {
                // Counts attempts, including those that fail. The failure flag is read when the
                // store is opened, so a test may change it after the service has been built.
                ++storeOpens;
                if (storeFails) {
                    throw StoreError(StoreError::Kind::FileSystem, QStringLiteral("read-only"));
                }
                return StoreContainer::open(folder.path() + QStringLiteral("/CraftTypes.store"),
                                            LibrarySchema::catalogueSchema());
            });
        return *made;
    }

    // An argument of std::nullopt leaves that setting absent, which differs from a setting that is
    // present with an "off" value.
    static ConfigList configWith(std::optional<QString> maintenance, std::optional<QString> message,
                                 std::optional<QString> forceVersion) {
        ConfigList config;
        config.appMaintenanceEnabled = std::move(maintenance);
        config.appMaintenanceMessage = std::move(message);
        config.macAppUpdateForceVersion = std::move(forceVersion);
        return config;
    }

    // The service shares this pointer, so a test can change the answer or read the call count
    // after the service has been made.
    std::shared_ptr<FakeDeviceService> device = std::make_shared<FakeDeviceService>();
    FakeConfig config;
    std::shared_ptr<FakeCraftTypes> craftTypes = std::make_shared<FakeCraftTypes>();
    MemoryDefaults defaults;
    QTemporaryDir folder;
    bool storeFails = false;
    int storeOpens = 0;
    QStringList lines;
    Log::Sink previousSink;
    // Declared last and therefore destroyed first, while the fakes, the defaults and the folder it
    // was built with still exist.
    std::unique_ptr<StartupService> made;
};

// A successful registration that names user 0 counts as signed out. The sign-in keys go and the
// former user's ID is reported, or none if no user was stored. The run still ends ready, because
// signing out is not a failure.
TEST_F(StartupServiceTest, SignedOutDeviceClearsTheStoredSignIn) {
    struct Case {
        const char *name;
        std::optional<qint64> storedUser;
        std::optional<qint64> signedOutUser;
    };
    const QList<Case> cases = {{"user 42 stored", 42, 42}, {"nobody stored", std::nullopt, std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        defaults.set(DefaultsSessionStore::loggedInKey, true);
        if (c.storedUser) {
            defaults.set(DefaultsSessionStore::userIDKey, *c.storedUser);
        }
        // The first key of the list is left out, so no placeholder string lands there. In the
        // second case it stays absent, since the first case has just checked that the run removed
        // it.
        for (const QString &key : StartupService::signedOutKeys().mid(1)) {
            defaults.set(key, QStringLiteral("x"));
        }
        defaults.set(QStringLiteral("user_profile"), QStringLiteral("kept"));
        device->answer = registration(true, 0);
        // An empty list is still a value, so the fetch succeeds with no settings. Only
        // std::nullopt makes it fail.
        config.fetched = ConfigList{};

        StartupService &startup = service();
        const StartupOutcome outcome = runSync(startup.run());

        EXPECT_EQ(outcome, StartupOutcome::ready());
        EXPECT_EQ(startup.signedOutUserID(), c.signedOutUser);
        for (const QString &key : StartupService::signedOutKeys()) {
            EXPECT_FALSE(defaults.contains(key)) << key.toStdString();
        }
        // The flag is written as false rather than removed, so its presence and its value are
        // checked separately.
        EXPECT_TRUE(defaults.contains(DefaultsSessionStore::loggedInKey));
        EXPECT_FALSE(defaults.boolValue(DefaultsSessionStore::loggedInKey));
        EXPECT_EQ(defaults.string(QStringLiteral("user_profile")), QStringLiteral("kept"));
        // The fake device service stores nothing, so this token must have been written by the run
        // itself from the registration answer.
        EXPECT_EQ(AuthTokenStore::forDefaults(defaults).token(), QStringLiteral("token-of-device"));
        EXPECT_EQ(lines, (QStringList{QStringLiteral("✅ [Startup] Device registered"),
                                      QStringLiteral("✅ [Startup] Config fetched")}));
    }
}

// None of these answers may sign the user out: a bound user, a refusal, a success without data and
// a thrown error. Each leaves user 57 signed in and the start ready. A success without data is
// logged as a warning with the response's own message, just like a refusal.
TEST_F(StartupServiceTest, RegistrationAnswersAndFailuresOnlyLog) {
    struct Case {
        const char *name;
        std::optional<DeviceRegistrationResponse> answer;
        QString line;
    };
    const QList<Case> cases = {
        {"bound to user 57", registration(true, 57), QStringLiteral("✅ [Startup] Device registered")},
        {"unsuccessful", registration(false, 57, QStringLiteral("Try later")),
         QStringLiteral("⚠️ [Startup] Device registration warning: Try later")},
        {"no data", registration(true, std::nullopt, QStringLiteral("empty")),
         QStringLiteral("⚠️ [Startup] Device registration warning: empty")},
        {"request fails", std::nullopt,
         QStringLiteral("⚠️ [Startup] Device registration failed: The Internet connection appears to be "
                        "offline.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        defaults.set(DefaultsSessionStore::loggedInKey, true);
        defaults.set(DefaultsSessionStore::userIDKey, 57);
        device->answer = c.answer;
        config.fetched = ConfigList{};

        StartupService &startup = service();
        EXPECT_EQ(runSync(startup.run()), StartupOutcome::ready());
        EXPECT_EQ(startup.signedOutUserID(), std::nullopt);
        EXPECT_EQ(defaults.integer(DefaultsSessionStore::userIDKey), 57);
        EXPECT_TRUE(defaults.boolValue(DefaultsSessionStore::loggedInKey));
        // One line comes from registration and one from the configuration fetch. The size is
        // asserted first because reading an element of an empty list would abort the whole test
        // program.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines.at(0), c.line);
    }
}

// Registration fails in each case here, which shows that the outcome depends on the configuration
// alone. Maintenance is weighed before the forced version: with "1" and a required 9.0 against the
// running 1.2, the result is maintenance, not an update. "TRUE" switches maintenance on, "yes"
// does not.
TEST_F(StartupServiceTest, OutcomeFromTheConfigurationInForce) {
    struct Case {
        const char *name;
        QString running;
        std::optional<ConfigList> cached;
        std::optional<ConfigList> fetched;
        StartupOutcome outcome;
    };
    const QList<Case> cases = {
        {"offline, cached maintenance in capitals", "1.2",
         configWith(QStringLiteral("TRUE"), QStringLiteral("Back soon"), std::nullopt), std::nullopt,
         StartupOutcome::maintenance(QStringLiteral("Back soon"))},
        {"maintenance wins over a forced update", "1.2", std::nullopt,
         configWith(QStringLiteral("1"), std::nullopt, QStringLiteral("9.0")),
         StartupOutcome::maintenance(std::nullopt)},
        {"maintenance switch off", "1.2", std::nullopt,
         configWith(QStringLiteral("yes"), std::nullopt, std::nullopt), StartupOutcome::ready()},
        {"same version", "1.2", std::nullopt, configWith(std::nullopt, std::nullopt, QStringLiteral("1.2.0")),
         StartupOutcome::ready()},
        {"numeric order", "1.2.9", std::nullopt,
         configWith(std::nullopt, std::nullopt, QStringLiteral("1.10")), StartupOutcome::forceUpdate()},
        {"newer than required", "2.0", std::nullopt,
         configWith(std::nullopt, std::nullopt, QStringLiteral("1.9.9")), StartupOutcome::ready()},
        {"fetched copy replaces the cached one", "1.2",
         configWith(QStringLiteral("true"), std::nullopt, std::nullopt), ConfigList{},
         StartupOutcome::ready()},
        {"no configuration at all", "1.2", std::nullopt, std::nullopt, StartupOutcome::ready()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        device->answer = std::nullopt;
        // Both lists are set anew for each case, because a successful fetch in the previous case
        // has overwritten the cache.
        config.cached = c.cached;
        config.fetched = c.fetched;
        EXPECT_EQ(runSync(service(c.running).run()), c.outcome);
        // The configuration line is the last one logged, after the registration failure, so
        // lines.last() picks it out without regard to the earlier line.
        EXPECT_EQ(lines.last(),
                  c.fetched ? QStringLiteral("✅ [Startup] Config fetched")
                            : QStringLiteral("⚠️ [Startup] Config fetch failed: Request timed out."));
    }
}

// Versions are compared piece by piece as numbers, with missing pieces taken as zero: 1.2 equals
// 1.2.0, and 1.2.9 is older than 1.10 because 2 is less than 10. Pieces that are no number are
// dropped, not read as zero. "1..3" shows the difference: it becomes [1, 3] and equals 1.3,
// whereas [1, 0, 3] would be older.
TEST_F(StartupServiceTest, VersionComparison) {
    struct Case {
        const char *current;
        const char *required;
        bool older;
    };
    const QList<Case> cases = {
        {"1.2", "1.2.0", false},
        {"1.2.9", "1.10", true},
        {"2.0", "1.9.9", false},
        {"1.3", "1.3.beta", false},
        {"1..3", "1.3", false},
        {"1.2", "1.2.1", true},
        {"+1.-2", "1.0", true},
        {"", "0.0.1", true},
        {"1.x.2", "1.3", true},
        {"99999999999999999999", "1", true}, // an overflowing piece is dropped: [] against [1]
    };
    const VersionCheckService versions;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.current) + " vs " + c.required);
        EXPECT_EQ(versions.isVersionOlder(QString::fromUtf8(c.current), QString::fromUtf8(c.required)),
                  c.older);
    }
}

// A failed opening is logged and skips the fetch, but is not remembered, so the next warm-up tries
// again. After a success the open store is reused while the types are fetched each time. Three
// warm-ups thus give two openings, one failed and one successful, and two fetches.
TEST_F(StartupServiceTest, WarmUpOpensTheCatalogueOnceAndReplacesItsTypes) {
    StartupService &startup = service();
    storeFails = true;
    runSync(startup.warmUp());
    // The expected text is built without the "read-only" detail of the thrown error, so the logged
    // description must depend on the error kind alone.
    EXPECT_EQ(lines, QStringList{QStringLiteral("⚠️ [Startup] Craft storage unavailable: ") +
                                 StoreError(StoreError::Kind::FileSystem, QString()).localizedDescription()});
    EXPECT_EQ(craftTypes->calls, 0);

    storeFails = false;
    craftTypes->types = {
        CraftTypeDTO{7, QStringLiteral("quiz"), QStringLiteral("Quiz"), std::nullopt, std::nullopt}};
    runSync(startup.warmUp());
    runSync(startup.warmUp());
    EXPECT_EQ(storeOpens, 2);
    EXPECT_EQ(craftTypes->calls, 2);

    // Reads the catalogue back from the same path through a context of its own. Two warm-ups each
    // brought the same single type, so one stored row shows that the second replaced the first
    // instead of adding to it.
    StoreContext context(StoreContainer::open(folder.path() + QStringLiteral("/CraftTypes.store"),
                                              LibrarySchema::catalogueSchema()));
    const QList<CraftType *> stored = context.fetch<CraftType>();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0)->slug(), QStringLiteral("quiz"));
}

// Stands in one level below FakeDeviceService: the real DeviceService runs on top of it, and each
// request it builds is recorded for inspection.
class FakeRegistrationRepository : public DeviceRegistrationRepositoryProtocol {
public:
    QCoro::Task<DeviceRegistrationResponse> registerDevice(DeviceRegistrationRequestModel request) override {
        sent.append(request);
        const DeviceRegistrationResponse copy = answer;
        co_return copy;
    }
    QList<DeviceRegistrationRequestModel> sent;
    DeviceRegistrationResponse answer;
};

TEST_F(StartupServiceTest, DeviceServiceDescribesTheComputerAndKeepsASuccessfulToken) {
    auto repository = std::make_shared<FakeRegistrationRepository>();
    // This local hides the fixture's service() function for the rest of the test.
    DeviceService service(repository, defaults);

    // The refused answer also carries a token, because a user ID is given, so this checks that the
    // success flag decides whether it is kept. It has to come first, while the token store is
    // still empty.
    repository->answer = registration(false, 5);
    runSync(service.registerDevice());
    EXPECT_EQ(AuthTokenStore::forDefaults(defaults).token(), std::nullopt);

    repository->answer = registration(true, 5);
    const DeviceRegistrationResponse answer = runSync(service.registerDevice());
    EXPECT_EQ(answer.data->userId, 5);
    EXPECT_EQ(AuthTokenStore::forDefaults(defaults).token(), QStringLiteral("token-of-device"));

    ASSERT_EQ(repository->sent.size(), 2);
    const DeviceRegistrationRequestModel &sent = repository->sent.at(0);
    EXPECT_FALSE(sent.deviceName.isEmpty());
    EXPECT_EQ(sent.model, DeviceIdentity::machineModel());
    EXPECT_EQ(sent.brand, DeviceIdentity::machineVendor());
    EXPECT_EQ(sent.deviceType, QStringLiteral("mac"));
    EXPECT_TRUE(sent.os.startsWith(QStringLiteral("Linux ")));
    // An empty host name falls back to a fixed name; any other is expected unchanged, as with
    // "studio".
    EXPECT_EQ(DeviceService::deviceName(QString()), QStringLiteral("Linux PC"));
    EXPECT_EQ(DeviceService::deviceName(QStringLiteral("studio")), QStringLiteral("studio"));
}

// The machine's own model and maker from the firmware's DMI attributes, with
// Linux fallbacks; the device type stays the value the backend knows.
TEST(DeviceServiceMachineTest, ReportsTheMachinesOwnModelAndVendor) {
    struct Case {
        const char *name;
        std::optional<QByteArray> productName; // nullopt: no such file
        std::optional<QByteArray> sysVendor;
        const char *model;
        const char *brand;
    };
    // Values are trimmed before use, so the trailing newline goes and a file with only spaces
    // counts as blank. Each attribute falls back by itself: with just the vendor file present, the
    // model becomes "Linux PC" while the brand stays "Dell Inc.".
    const Case cases[] = {
        {"Readable", QByteArray("ThinkPad X1 Carbon Gen 11\n"), QByteArray("LENOVO\n"),
         "ThinkPad X1 Carbon Gen 11", "LENOVO"},
        {"Blank", QByteArray("  \n"), QByteArray(""), "Linux PC", "Linux"},
        {"Unreadable", std::nullopt, std::nullopt, "Linux PC", "Linux"},
        {"OnlyTheVendor", std::nullopt, QByteArray("Dell Inc.\n"), "Linux PC", "Dell Inc."},
    };
    for (const Case &c : cases) {
        // A new folder for each case, so a file written by an earlier case cannot stand in for one
        // that should be absent.
        QTemporaryDir dmi;
        ASSERT_TRUE(dmi.isValid());
        const auto write = [&](const QString &name, const std::optional<QByteArray> &content) {
            if (content) {
                // The file closes at the end of this block, which flushes the content before
                // currentDevice() reads it. A failed assertion in here leaves only the lambda, not
                // the test.
                QFile file(dmi.filePath(name));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(*content);
            }
        };
        write(QStringLiteral("product_name"), c.productName);
        write(QStringLiteral("sys_vendor"), c.sysVendor);
        const DeviceRegistrationRequestModel device = DeviceService::currentDevice(dmi.path());
        EXPECT_EQ(device.model, QString::fromUtf8(c.model)) << c.name;
        EXPECT_EQ(device.brand, QString::fromUtf8(c.brand)) << c.name;
        EXPECT_EQ(device.deviceType, QStringLiteral("mac")) << c.name;
        const QJsonObject body = device.toJson();
        EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QString::fromUtf8(c.model)) << c.name;
        EXPECT_EQ(body.value(QStringLiteral("brand")).toString(), QString::fromUtf8(c.brand)) << c.name;
    }
}

// The keyring may be waiting for the user: the run awaits its preparation
// before the first request, and the main thread keeps going meanwhile.
TEST_F(StartupServiceTest, RegistersOnlyOnceTheSecureStorageIsRead) {
    StartupService &startup = service();
    QPromise<void> keyring;
    // The future stays unfinished until finish() is called below, which plays the part of the user
    // answering the prompt.
    keyring.start();
    const QFuture<void> answered = keyring.future();
    bool prepared = false;
    // Captures live in the lambda object and not in the coroutine, so the lambda must still exist
    // when the wait ends and prepared is set.
    startup.setPrepare([&prepared, answered]() -> QCoro::Task<void> {
        QFuture<void> waiting = answered;
        co_await waiting;
        prepared = true;
    });
    // The task starts at once and suspends inside the preparation step. The zero-length timer then
    // proves that the event loop is still turning, and the call count proves that no registration
    // has gone out.
    auto running = startup.run();
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_TRUE(waitUntil([&] { return ticked; }));
    EXPECT_EQ(device->calls, 0);
    keyring.finish();
    // Finishing the promise does not complete the run by itself; the rest is carried through here
    // until the outcome arrives.
    runSync(std::move(running));
    EXPECT_TRUE(prepared);
    EXPECT_EQ(device->calls, 1);
}

// A keyring whose every call waits for an unlock prompt that nobody answers
// (until the test ends).
class PromptedKeychain : public MemoryKeychain {
public:
    KeychainReadResult read(const KeychainItemQuery &query) override {
        // Each read uses up one permit and blocks its thread until one is released. The 30-second
        // cap keeps a failed test from hanging forever; its result is ignored, so the read goes
        // ahead after a timeout too.
        prompt.tryAcquire(1, 30000);
        return MemoryKeychain::read(query);
    }
    QSemaphore prompt;
};

// An unlock prompt left open holds the secure storage's first read for good:
// the start waits for it only up to the limit, then registers the device and
// decides its outcome as without a keyring.
TEST_F(StartupServiceTest, AnUnansweredKeyringHoldsTheStartNoLongerThanTheLimit) {
    using namespace std::chrono_literals;
    PromptedKeychain keychain;
    ManualClock clock;
    // Held by pointer so that the test can end the worker explicitly, before the token and UUID
    // objects that use it.
    auto worker = std::make_unique<KeychainWorker>(keychain);
    BackgroundTokenStorage token(*worker, QStringLiteral("Corvane-Test.auth"), QStringLiteral("auth_token"));
    PersistentDeviceUUID uuid(*worker, defaults);
    // Both loads begin before the start, so the reads are already held up by the prompt when the
    // preparation step begins to wait.
    token.startLoading();
    uuid.startLoading();
    StartupService &startup = service();
    startup.setPrepare([&]() -> QCoro::Task<void> {
        auto loading = AccountServices::loadWithin(token, uuid, AccountServices::keyringPatience, clock);
        co_await std::move(loading);
    });
    Started<StartupOutcome> running(startup.run());
    // The manual clock checks the exact edge without real waiting: one millisecond short of the
    // limit nothing is registered, even after pending events have run, and the next millisecond
    // lets the start go on.
    clock.advance(AccountServices::keyringPatience - 1ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(device->calls, 0) << "still within the limit";
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return running.done(); }));
    EXPECT_EQ(running.result().kind, StartupOutcome::Kind::Ready);
    EXPECT_EQ(device->calls, 1);
    // The token's read is still blocked, so the start finished without it. The same check turns
    // true once the prompt is released below.
    EXPECT_FALSE(token.survivesRestart());

    // The reads the start stopped waiting for still fill the token and the
    // UUID here: they end before those go.
    keychain.prompt.release(10);
    ASSERT_TRUE(waitUntil([&] { return token.survivesRestart(); }));
    runSync(uuid.load());
    // Left to the end of the scope, the worker would go after the token and the UUID, since locals
    // are destroyed in reverse order of declaration.
    worker.reset();
}

} // namespace
