#include "PulseTestEnvironment.h"
#include "RecordingUiFixture.h"

#include "capture/MacRecordingSession.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace recording_ui_test;
using namespace std::chrono_literals;

// Two seconds from the private daemon of with-pulseaudio.sh through the
// capture sheet's model: Start, Finish & Save, and the finished file reaches
// the home model's import while the sheet closes itself.
TEST(CapturePanelIntegration, TwoSecondsRecordedThroughTheSheetReachTheImport) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    QTemporaryDir folder;
    ManualClock importClock;
    auto home = std::make_shared<FakeImport>(importClock, folder.path() + QStringLiteral("/Audio"));
    auto analyticsClient = std::make_shared<RecordingAnalyticsClient>();
    AnalyticsManager analytics(QStringLiteral("phc_test"), QUrl(QStringLiteral("https://ingest.example")),
                               analyticsClient);
    MemoryDefaults defaults;
    MacRecordingSession::Collaborators collaborators;
    collaborators.consentNeeded = [] {
        return false;
    };
    collaborators.defaults = &defaults;
    collaborators.analytics = &analytics;
    MacRecordingSession session(collaborators);
    FakeHomeState homeState;
    MacCaptureViewModel model(session, nullptr, home, &homeState);
    QSignalSpy dismissed(&model, &MacCaptureViewModel::dismissRequested);

    model.startRecording();
    ASSERT_TRUE(waitUntil([&] { return session.isCapturing() || !session.errorText().isEmpty(); }, 15s));
    ASSERT_TRUE(session.isCapturing()) << session.errorText().toStdString();
    EXPECT_EQ(model.actionRow(), QStringLiteral("capture"));
    ASSERT_TRUE(waitUntil([&] { return session.recorder()->duration() >= 2.0 || !session.isCapturing(); }, 15s));
    ASSERT_TRUE(session.isCapturing()) << session.recorder()->errorText().toStdString();
    const QString temporary = session.recorder()->filePath();

    model.finish();
    ASSERT_TRUE(waitUntil([&] { return dismissed.count() == 1 || !session.errorText().isEmpty(); }, 15s));
    ASSERT_EQ(home->imported.size(), 1u) << session.errorText().toStdString();
    EXPECT_GT(QFileInfo(home->imported[0]).size(), 0);
    EXPECT_FALSE(QFile::exists(temporary));
    EXPECT_EQ(session.recorder()->phase(), Phase::Ready);
}
