#include "HomeModelFixture.h"
#include "PulseTestEnvironment.h"

#include "backend/RecordingRepository.h"
#include "capture/RecordingImporting.h"
#include "capture/RecordingSession.h"
#include "home/AudioImportService.h"
#include "home/UploadClaims.h"
#include "home/UploadProgressTracker.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "recording_ui/CaptureViewModel.h"
#include "services/AnalyticsManager.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The home model as the recording session saves into it (the app adapts its
// library home model the same way).
class HomeModelImport : public RecordingImporting {
public:
    explicit HomeModelImport(HomeViewModel &model) : m_model(model) {}
    QCoro::Task<bool> importAudio(QString path, std::optional<QString> title) override {
        return m_model.importAudio(std::move(path), std::move(title));
    }
    std::optional<QString> actionError() const override { return m_model.actionError(); }
    void clearActionError() override { m_model.clearActionError(); }

private:
    HomeViewModel &m_model;
};

// A home model for account 42 over a temporary library whose audio import
// uploads through the recording repository to the local test server.
class CapturePanelIntegration : public HomeModelTest {
protected:
    CapturePanelIntegration() { audioImporter = &realImporter; }
    ~CapturePanelIntegration() override { UploadClaims::releaseAll(); }

    RecordingRepository recordings{api, appDefaults, clock};
    UploadProgressTracker progress;
    AudioImportService realImporter{failing, recordings, progress, clock, dataDir.path()};
};

} // namespace

// Two seconds from the private daemon of with-pulseaudio.sh through the
// capture sheet's model: Start, Finish & Save; the home model imports the
// finished file and uploads it, and the server receives that file.
TEST_F(CapturePanelIntegration, TwoSecondsRecordedThroughTheSheetReachTheImport) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    server.route("POST", QStringLiteral("/api/v1/recordings/upload"),
                 ScriptedResponse::json(200,
                                        R"({"status_code":200,"success":true,"message":"ok","errors":[],)"
                                        R"("data":{"id":1,"noteId":314,"durationInSeconds":2}})"));
    HomeViewModel &homeModel = make();
    auto home = std::make_shared<HomeModelImport>(homeModel);

    auto analyticsClient = std::make_shared<RecordingAnalyticsClient>();
    AnalyticsManager analytics(QStringLiteral("phc_test"), QUrl(QStringLiteral("https://ingest.example")),
                               analyticsClient);
    MemoryDefaults sessionDefaults;
    RecordingSession::Collaborators collaborators;
    collaborators.consentNeeded = [] {
        return false;
    };
    collaborators.defaults = &sessionDefaults;
    collaborators.analytics = &analytics;
    RecordingSession session(collaborators);
    CaptureViewModel model(session, nullptr, home, &homeModel);
    QSignalSpy dismissed(&model, &CaptureViewModel::dismissRequested);

    model.startRecording();
    ASSERT_TRUE(waitUntil([&] { return session.isCapturing() || !session.errorText().isEmpty(); }, 15s));
    ASSERT_TRUE(session.isCapturing()) << session.errorText().toStdString();
    EXPECT_EQ(model.actionRow(), QStringLiteral("capture"));
    ASSERT_TRUE(
        waitUntil([&] { return session.recorder()->duration() >= 2.0 || !session.isCapturing(); }, 15s));
    ASSERT_TRUE(session.isCapturing()) << session.recorder()->errorText().toStdString();
    const QString temporary = session.recorder()->filePath();
    model.setTitle(QStringLiteral("Two seconds"));

    model.finish();
    ASSERT_TRUE(waitUntil([&] { return dismissed.count() == 1 || !session.errorText().isEmpty(); }, 30s))
        << "still saving: " << session.isSaving();
    ASSERT_TRUE(session.errorText().isEmpty()) << session.errorText().toStdString();
    EXPECT_FALSE(QFile::exists(temporary));
    EXPECT_EQ(session.recorder()->phase(), MicrophoneRecorder::Phase::Ready);

    // The note holds the library's copy and the server's answer.
    Note *note = homeModel.selectedNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->title(), QStringLiteral("Two seconds"));
    EXPECT_EQ(note->serverNoteId().value_or(QString()), QStringLiteral("314"));
    QFile copy(note->localAudioPath().value_or(QString()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << copy.fileName().toStdString();
    const QByteArray audio = copy.readAll();
    EXPECT_GT(audio.size(), 1000);

    // One multipart upload of that file, typed AUDIO, with the session's token.
    const QList<RecordedRequest> uploads =
        server.requests("POST", QStringLiteral("/api/v1/recordings/upload"));
    ASSERT_EQ(uploads.size(), 1);
    const RecordedRequest &upload = uploads[0];
    EXPECT_TRUE(upload.header("content-type").startsWith("multipart/form-data; boundary="));
    EXPECT_EQ(upload.header("authorization"), QByteArray("Bearer old-token"));
    EXPECT_TRUE(upload.body.contains("name=\"type\"\r\n\r\nAUDIO\r\n"))
        << upload.body.left(400).toStdString();
    EXPECT_TRUE(
        upload.body.contains("name=\"file\"; filename=\"" + QFileInfo(copy.fileName()).fileName().toUtf8()));
    EXPECT_TRUE(upload.body.contains(audio)) << "the whole recorded file is sent";
}
