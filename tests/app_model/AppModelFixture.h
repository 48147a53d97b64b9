/*
 * Builds an app model over fake services, real account library files and defaults kept in memory,
 * and gives tests handles to steer and inspect them. Tests first prepare state with signIn(),
 * addNote() and the flags, then call build() or buildWith(), and afterwards drive the model and
 * read the journal, counters and fakes. The options passed to the model point back into the
 * fixture, so the model has to go before the members it uses. State in defaults, on disk and in
 * the journal outlives a rebuild within one test.
 */
#pragma once

#include "AppModelFakes.h"

#include "account/AccountStorage.h"
#include "account/AuthTokenStore.h"
#include "account/DefaultsSessionStore.h"
#include "app/model/AppModel.h"
#include "library/LibrarySchema.h"
#include "library/Note.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/connectivity/FakeReachabilitySource.h"
#include "platform/core/AppNotices.h"
#include "platform/core/Paths.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/store/StoreContext.h"
#include "platform/store/StoreError.h"
#include "services/AnalyticsManager.h"
#include "services/ConfigServiceProtocol.h"
#include "services/Connectivity.h"
#include "services/PrivacyConsentManager.h"

#include <QDir>
#include <QUuid>
#include <gtest/gtest.h>

class NoConfig : public ConfigServiceProtocol {
public:
    QCoro::Task<APIResponse<ConfigResponseData>> fetchConfig(RequestContext) override {
        throw AppError(QStringLiteral("offline"));
        // Never reached, but it makes the function a coroutine. Without it the error would be
        // thrown from the call itself and not delivered when the task is awaited.
        co_return {};
    }
    std::optional<ConfigList> cachedConfig() const override { return std::nullopt; }
};

inline QCoro::Task<void> countRefresh(int *counter) {
    ++*counter;
    co_return;
}

// An app model over fakes of every neighbour, in-memory defaults, the test's
// data folder and a manual clock.
class AppModelFixture : public ::testing::Test {
protected:
    AppModelFixture() {
        // The token slot is shared across fixtures, so a token left by an earlier test could
        // otherwise be visible here.
        AuthTokenStore::resetMemorySlot();
        AppNotices::instance().observe(AppNotices::RemoteContentChanged, &observer,
                                       [this](const QVariantMap &) { ++contentNotices; });
    }
    ~AppModelFixture() override {
        // Destroyed ahead of the folder removal, so the model is no longer using the library files
        // when they are deleted.
        model.reset();
        for (const char *folder : {"/Corvane/Accounts", "/Corvane/KeptAccounts"}) {
            QDir(AccountStorage::applicationSupportDirectory() + QLatin1String(folder)).removeRecursively();
        }
        AuthTokenStore::resetMemorySlot();
    }

    // Builds the model; parts may be taken out (set to null) before.
    AppModel &build(bool withSessions = true) {
        AppModelParts parts;
        if (withSessions) {
            auto recordingPart = std::make_unique<FakeRecordingSession>(journal);
            auto dictationPart = std::make_unique<FakeDictationSession>(journal);
            // The raw pointers are taken before ownership moves into the parts; they are good only
            // as long as the model keeps those sessions.
            recording = recordingPart.get();
            dictation = dictationPart.get();
            parts.recordingSession = std::move(recordingPart);
            parts.dictationSession = std::move(dictationPart);
            parts.makeMeetingDetection = [this](RecordingSessionProtocol *recordingSession,
                                                DictationSessionProtocol *dictationSession) {
                // Runs only when the model asks for detection, so detection stays null until then.
                // The pair lets a test check which sessions were handed over.
                detectionBuiltOver = {recordingSession, dictationSession};
                auto detectionPart = std::make_unique<FakeMeetingDetection>();
                detection = detectionPart.get();
                return detectionPart;
            };
        }
        parts.homeModels = homeModels;
        parts.firstDownloads = firstDownloads;
        parts.forgetSyncedPushToken = [this] {
            journal->append(QStringLiteral("push.forget"));
        };
        parts.removeAllNotifications = [this] {
            journal->append(QStringLiteral("notifications.removeAll"));
        };
        return buildWith(std::move(parts));
    }

    // Builds the model over the given parts (the test's own sessions).
    AppModel &buildWith(AppModelParts parts) {
        AppModel::Options options;
        options.defaults = &defaults;
        auto startupPart = std::make_unique<FakeStartupService>();
        startup = startupPart.get();
        options.startupService = std::move(startupPart);
        options.openLibrary = [this](qint64 userID) {
            // Logged ahead of the failure check, so a failed open appears in the journal too.
            // libraryFails is read at each call and can be flipped after the build.
            journal->append(QStringLiteral("library.open(%1)").arg(userID));
            if (libraryFails) {
                throw StoreError(StoreError::Kind::Open, QStringLiteral("disk full"));
            }
            return AccountStorage::openAccountLibrary(userID, LibrarySchema::accountSchema());
        };
        // Decided once per build, so realServerReset must be set beforehand, whereas serverChanged
        // is read whenever the callback runs.
        if (!realServerReset) {
            options.resetIfServerChanged = [this] {
                journal->append(QStringLiteral("resetIfServerChanged"));
                return serverChanged;
            };
        }
        options.replaceSignedOutToken = [this] {
            journal->append(QStringLiteral("token.replace"));
            AuthTokenStore::forDefaults(defaults).clearToken();
            AuthTokenStore::forDefaults(defaults).saveToken(QStringLiteral("guest-token"));
        };
        options.accountRefresh = [this] {
            return countRefresh(&refreshes);
        };
        options.analytics = &analytics;
        options.consent = &consent;
        options.connectivity = &connectivity;
        options.clock = &clock;
        options.sleeper = &clock;
        // On a rebuild the new model is constructed while the old one still exists; the assignment
        // destroys the old one afterwards. Call model.reset() first if the two must not overlap.
        model = std::make_unique<AppModel>(std::move(parts), std::move(options));
        return *model;
    }

    // A signed-in user; one whose first download is done has the library
    // that download filled, the one its sync state describes.
    void signIn(qint64 userID, std::optional<bool> initialSyncComplete = true) {
        defaults.set(DefaultsSessionStore::loggedInKey, true);
        defaults.set(DefaultsSessionStore::userIDKey, userID);
        if (initialSyncComplete) {
            defaults.set(accountKey(userID, DefaultsSessionStore::initialSyncCompleteItem),
                         *initialSyncComplete);
        }
        if (initialSyncComplete.value_or(false)) {
            // Opening the library here yields the identity that goes into the defaults. The
            // openLibrary callback later opens the same account with the same schema, so the
            // stored identity belongs to the library the model gets.
            const auto library = AccountStorage::openAccountLibrary(userID, LibrarySchema::accountSchema());
            defaults.set(accountKey(userID, DefaultsSessionStore::libraryIdentityItem), library->identity());
        }
    }
    static QString accountKey(qint64 userID, const QString &item) {
        return DefaultsSessionStore::accountKey(userID, item);
    }
    static QString accountFolder(qint64 userID) {
        return AccountStorage::accountDirectory(userID, AccountStorage::applicationSupportDirectory());
    }

    // Adds notes (`count`, server ids counting up from the one given) to the
    // account's library file, as the app saved them before.
    void addNote(qint64 userID, std::optional<QString> serverNoteId, std::optional<QDateTime> deletedAt,
                 int count = 1) {
        auto library = AccountStorage::openAccountLibrary(userID, LibrarySchema::accountSchema());
        StoreContext context(library);
        for (int i = 0; i < count; ++i) {
            auto *note = new Note;
            note->setId(QUuid::createUuid());
            note->setTitle(QStringLiteral("Note"));
            note->setTimestamp(clock.now());
            note->setSummary(QString());
            note->setText(count > 1 ? QString(200, QLatin1Char('x')) : QString());
            note->setAudioLength(0);
            note->setIsPinned(false);
            // The first note takes the given id unchanged, later ones add their index: "100" with
            // a count of 3 gives 100, 101, 102. For a count above 1 the id must be numeric, since
            // toLongLong() turns other text into 0.
            note->setServerNoteId(serverNoteId && i > 0 ? QString::number(serverNoteId->toLongLong() + i)
                                                        : serverNoteId);
            note->setDeletedAt(deletedAt);
            context.insert(note);
        }
        context.save();
    }

    // Everything on the model's route to home with an open library.
    AppModel &atHome(qint64 userID = 42) {
        signIn(userID);
        build();
        model->enterLibrary(false);
        return *model;
    }

    int analyticsResets() const {
        return int(std::count_if(analyticsClient->calls.cbegin(), analyticsClient->calls.cend(),
                                 [](const auto &call) { return call.operation == QStringLiteral("reset"); }));
    }

    // Members are initialized in declaration order, and several take earlier ones: firstDownloads
    // needs journal, analytics its client, consent both defaults and config. Keep that order when
    // adding members.
    Journal journal = std::make_shared<QStringList>();
    MemoryDefaults defaults;
    ManualClock clock;
    std::shared_ptr<RecordingAnalyticsClient> analyticsClient = std::make_shared<RecordingAnalyticsClient>();
    AnalyticsManager analytics{QStringLiteral("test-project-key"), QUrl(QStringLiteral("https://127.0.0.1")),
                               analyticsClient};
    NoConfig config;
    PrivacyConsentManager consent{defaults, config, QStringLiteral("1.0.0")};
    // Owned by connectivity, declared next; this pointer only lets tests steer the source and must
    // not be deleted.
    FakeReachabilitySource *reachability = new FakeReachabilitySource;
    Connectivity connectivity{std::unique_ptr<ReachabilitySource>(reachability)};
    std::shared_ptr<FakeHomeModelFactory> homeModels = std::make_shared<FakeHomeModelFactory>();
    std::shared_ptr<FakeFirstDownloadFactory> firstDownloads =
        std::make_shared<FakeFirstDownloadFactory>(journal);
    bool libraryFails = false;
    bool serverChanged = false;
    bool realServerReset = false; // the application's own reset over the data folder
    int refreshes = 0;
    int contentNotices = 0;
    QObject observer;

    // These fakes are null until a build sets them. They belong to the model once it is built, so
    // the pointers must not be used after it is gone.
    FakeRecordingSession *recording = nullptr;
    FakeDictationSession *dictation = nullptr;
    FakeMeetingDetection *detection = nullptr;
    std::pair<RecordingSessionProtocol *, DictationSessionProtocol *> detectionBuiltOver{};
    FakeStartupService *startup = nullptr;
    std::unique_ptr<AppModel> model;
};
