// The development backend as scripts/run --local-backend uses it: its own
// process, the browser sign-in through its page, then the app's real account,
// sync, upload and Ask AI code against it.

#include "account/AuthTokenStore.h"
#include "account/AuthenticationError.h"
#include "account/AuthenticationRepository.h"
#include "account/DeviceRegistrationRepository.h"
#include "account/WebSignInSession.h"
#include "ask_ai/AIRepository.h"
#include "backend/APIError.h"
#include "backend/DictationHistoryResponse.h"
#include "backend/RecordingRepository.h"
#include "library/AIConversation.h"
#include "library/Craft.h"
#include "library/LibrarySchema.h"
#include "library/Note.h"
#include "library/NoteAttachment.h"
#include "library/NoteTask.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/json/Json.h"
#include "platform/store/Store.h"
#include "services/AnalyticsManager.h"
#include "sync/SyncRepository.h"
#include "sync/SyncViewModel.h"

#include "RunSync.h"
#include "TestBackend.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// CORVANE_DEV_BACKEND_PATH has to expand to a string literal, since QStringLiteral builds the
// string at compile time. The same executable plays both roles: the server, and the browser when
// given --follow-sign-in.
const QString backendPath = QStringLiteral(CORVANE_DEV_BACKEND_PATH);

// The browser of a developer's run: the backend's own --follow-sign-in mode
// loads the sign-in page and reports the callback it sends the browser to.
class FollowingBrowser : public WebAuthBrowser {
public:
    // Blocks until the child process ends, so the completion runs before start returns. A failed
    // run still returns true, because the outcome has already been delivered through the
    // completion with Ending::failed.
    bool start(const QUrl &url, const QString &, Completion completion) override {
        QProcess follow;
        follow.start(backendPath, {QStringLiteral("--follow-sign-in"), url.toString()});
        // waitForFinished gives false both after 60 seconds and when the process could not start,
        // so the exit code is read only from a process that really ended.
        if (!follow.waitForFinished(60000) || follow.exitCode() != 0) {
            completion(std::nullopt, Ending::failed);
            return true;
        }
        // The child prints the address as text; trimmed drops the line end, which would otherwise
        // become part of the URL. The address is kept in the field as well, so that a test can
        // check its scheme afterwards.
        callback = QUrl(QString::fromUtf8(follow.readAllStandardOutput().trimmed()));
        completion(callback, Ending::callback);
        return true;
    }
    // Nothing is left to cancel: start holds the caller until the child has ended.
    void cancel() override {}
    QUrl callback;
};

// Each test gets its own server process, temporary directory and library, so notes or uploads made
// by one test cannot change the counts another one checks.
class DevBackendTest : public ::testing::Test {
protected:
    // Member initialisers run before this body, so the API objects already exist when the server
    // starts and CORVANE_API_BASE_URL is set. A test body starts later still and finds both in
    // place.
    DevBackendTest() {
        AuthTokenStore::resetMemorySlot();
        const QString portFile = dir.filePath(QStringLiteral("port"));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // No port is passed in. The process reports its own through the file, and the wait below
        // goes on until that file exists.
        process.start(backendPath, {QStringLiteral("--port-file"), portFile});
        EXPECT_TRUE(process.waitForStarted(30000));
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(portFile); }));
        QFile file(portFile);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        origin = QStringLiteral("http://127.0.0.1:%1").arg(file.readAll().trimmed().toInt());
        qputenv("CORVANE_API_BASE_URL", (origin + QStringLiteral("/api/v1")).toUtf8());
    }
    // The process is killed and then waited for, so it is gone before the QProcess and the
    // temporary directory are destroyed. The environment variable and the token slot outlive the
    // fixture object, so both are cleared for the next test.
    ~DevBackendTest() override {
        process.kill();
        process.waitForFinished(30000);
        qunsetenv("CORVANE_API_BASE_URL");
        AuthTokenStore::resetMemorySlot();
    }

    // The token is saved only when the answer is a success with data; a refused registration
    // leaves the earlier token in place. The whole response is returned, so the caller can still
    // check the user id.
    DeviceRegistrationResponse registerDevice() {
        DeviceRegistrationRepository devices(api);
        const DeviceRegistrationResponse response = runSync(devices.registerDevice(
            {QStringLiteral("test-pc"), QStringLiteral("Model"), QStringLiteral("Vendor"),
             QStringLiteral("Linux"), QStringLiteral("mac")}));
        if (response.success && response.data) {
            tokens.saveToken(response.data->token);
        }
        return response;
    }
    // A browser sign-in through the backend's page; the code and its proof key.
    WebSignInResult browserSignIn() {
        // The session lives for this one call, while the browser is a member, so its callback
        // address can still be read after the sign-in has returned.
        WebSignInSession session(browser, &WebSignInSession::systemRandomBytes,
                                 origin + QStringLiteral("/authorize"));
        return runSync(session.signIn());
    }
    // Counts through a new context on the shared container, so the result does not depend on
    // objects that the sync's own context still holds.
    qint64 stored(const Store::EntityDescriptor &entity) {
        StoreContext reader(container);
        return reader.fetchCount(entity);
    }

    // The order of the members matters, because they are built from top to bottom: tokens needs
    // defaults, backend needs both, api refers into backend, and the container needs dir. They are
    // destroyed in reverse, so dir goes last.
    QTemporaryDir dir;
    QProcess process;
    QString origin;
    MemoryDefaults defaults;
    AuthTokenStore tokens{defaults, nullptr};
    TestBackend backend{tokens, defaults};
    APIService &api = backend.api;
    FollowingBrowser browser;
    std::shared_ptr<RecordingAnalyticsClient> analyticsClient = std::make_shared<RecordingAnalyticsClient>();
    AnalyticsManager analytics{QStringLiteral("test-key"), QUrl(QStringLiteral("https://analytics.test")),
                               analyticsClient};
    AuthenticationRepository authentication{api, defaults, []() -> QCoro::Task<void> { co_return; },
                                            analytics};
    QSharedPointer<StoreContainer> container =
        StoreContainer::open(dir.filePath(QStringLiteral("Library.store")), LibrarySchema::accountSchema());
    StoreContext context{container};
    SyncRepository notes{api};
    AIRepository ai{api};
};

TEST_F(DevBackendTest, SignsInThroughTheBrowserPageAndSyncsTheSampleLibrary) {
    // Start-up: a guest device, and the library closed to it.
    const DeviceRegistrationResponse guest = registerDevice();
    ASSERT_TRUE(guest.success && guest.data);
    // User id 0 marks a device without an account; after the sign-in the same registration answers
    // 1001.
    EXPECT_EQ(guest.data->userId, 0);
    try {
        // The failure line below is reached only if the call returns normally; the expected way
        // out is the exception.
        runSync(notes.fetchNotes(1, 100, std::nullopt));
        ADD_FAILURE() << "the library answered a guest";
    } catch (const APIError &error) {
        EXPECT_EQ(error.kind(), APIError::Kind::unauthorized);
    }

    // The browser sign-in: the page sends the browser back with a code for this attempt.
    const WebSignInResult signIn = browserSignIn();
    ASSERT_EQ(browser.callback.scheme(), WebSignInSession::callbackScheme);
    ASSERT_EQ(signIn.kind, WebSignInResult::Kind::code) << browser.callback.toString().toStdString();
    // A wrong proof key, then a replayed code, are refused like a real service refuses them.
    const WebSignInResult other = browserSignIn();
    ASSERT_EQ(other.kind, WebSignInResult::Kind::code);
    // Both pairs use the code of the second sign-in, so the first one stays unspent for the real
    // exchange below. The second pair carries the right verifier, which shows that the failed
    // first attempt has already used up the code.
    for (const auto &[code, verifier] : {std::pair{other.code, QStringLiteral("not-the-verifier")},
                                         std::pair{other.code, other.codeVerifier}}) {
        try {
            runSync(authentication.exchangeWebCode(code, verifier, {}));
            ADD_FAILURE() << "a refused code signed in";
        } catch (const AuthenticationError &error) {
            EXPECT_EQ(error.kind(), AuthenticationError::Kind::signInExpired);
        }
    }
    const LoginResponseData user =
        runSync(authentication.exchangeWebCode(signIn.code, signIn.codeVerifier, {}));
    EXPECT_EQ(user.userID, 1001);
    EXPECT_EQ(defaults.value(QStringLiteral("is_user_logged_in")), QVariant(true));
    EXPECT_EQ(tokens.token(), user.token);
    // The next start's registration keeps the user signed in.
    const DeviceRegistrationResponse again = registerDevice();
    ASSERT_TRUE(again.success && again.data);
    EXPECT_EQ(again.data->userId, 1001);
    EXPECT_EQ(tokens.token(), user.token);

    // The first download fills the library.
    SyncViewModel sync(
        context, notes, ai, [](const QDateTime &) {}, backend.clock);
    sync.start();
    // A sync that failed also stops running, so the end of this wait says nothing about success;
    // the state is checked next and prints the failure message.
    ASSERT_TRUE(waitUntil([&] { return !sync.isRunning(); }));
    ASSERT_EQ(sync.state(), SyncViewModel::State::Success) << sync.failureMessage().toStdString();
    // These numbers mirror the sample library the backend serves, so a change to the samples has
    // to be made here too. Tasks have just a lower bound.
    EXPECT_EQ(stored(Note::entityDescriptor()), 8);
    EXPECT_GE(stored(NoteTask::entityDescriptor()), 5);
    EXPECT_EQ(stored(Craft::entityDescriptor()), 2);
    EXPECT_EQ(stored(NoteAttachment::entityDescriptor()), 2);
    EXPECT_EQ(stored(AIConversation::entityDescriptor()), 1);
}

TEST_F(DevBackendTest, TurnsAnUploadIntoANoteAndAnswersQuestions) {
    registerDevice();
    const WebSignInResult signIn = browserSignIn();
    ASSERT_EQ(signIn.kind, WebSignInResult::Kind::code);
    runSync(authentication.exchangeWebCode(signIn.code, signIn.codeVerifier, {}));

    const QString recording = dir.filePath(QStringLiteral("voice.m4a"));
    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is plain filler, not audio. What matters is its length of 4096 and that the same
    // bytes come back from the backend at the end.
    file.write(QByteArray(4096, 'a'));
    file.close();
    RecordingRepository recordings(api, defaults, backend.clock);
    const UploadRecordingDTO uploaded =
        runSync(recordings.uploadRecording(recording, QStringLiteral("AUDIO"), {}));
    ASSERT_TRUE(uploaded.noteId);
    bool listed = false;
    for (const FetchNoteDTO &note : runSync(notes.fetchNotes(1, 100, std::nullopt)).data.items) {
        listed = listed || note.id == *uploaded.noteId;
    }
    EXPECT_TRUE(listed);

    // The backend lists what it received, with the bytes behind its address.
    const auto get = [](const QString &url) {
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    };
    const QJsonArray received =
        QJsonDocument::fromJson(get(origin + QStringLiteral("/dev/uploads"))).object().value("uploads").toArray();
    ASSERT_EQ(received.size(), 1);
    const QJsonObject upload = received.first().toObject();
    EXPECT_EQ(upload.value("noteId").toInteger(), *uploaded.noteId);
    EXPECT_EQ(upload.value("fileName").toString(), QStringLiteral("voice.m4a"));
    EXPECT_EQ(upload.value("type").toString(), QStringLiteral("AUDIO"));
    EXPECT_EQ(upload.value("size").toInteger(), 4096);
    EXPECT_EQ(get(upload.value("url").toString()), QByteArray(4096, 'a'));

    AskAIRequest question;
    question.question = QStringLiteral("What are my goals?");
    const AskAIResponse answer = runSync(ai.ask(question));
    ASSERT_TRUE(answer.success && answer.data);
    EXPECT_TRUE(answer.data->message.content.contains(QStringLiteral("What are my goals?")));
    const AIConversationDetailResponse conversation =
        runSync(ai.fetchConversation(answer.data->conversationId, 1, 50, std::nullopt));
    ASSERT_TRUE(conversation.data);
    // One question makes two messages: the question itself and the answer to it.
    EXPECT_EQ(conversation.data->messages.size(), 2);

    // The raw reply is requested so that the app's own parser, DictationHistoryResponse::fromJson,
    // is run on what the backend really sends.
    const HttpReply history =
        runSync(api.requestRaw(QStringLiteral("dictations"), "GET",
                               QueryItems{{QStringLiteral("page"), QStringLiteral("1")},
                                          {QStringLiteral("limit"), QStringLiteral("20")}},
                               {}));
    const DictationHistoryResponse dictations =
        DictationHistoryResponse::fromJson(Json::parseValue(history.body));
    ASSERT_TRUE(dictations.success && dictations.data);
    EXPECT_EQ(dictations.data->items.size(), 2);
}

} // namespace
