/*
 * Drives the audio import sheet's model through measuring, limits, consent, upload progress and
 * the outcome of an import. ImportFixture replaces the file measurement with a settable value and
 * the home model with a fake whose imports end on a manual clock, so a test decides what is
 * measured and when an import finishes. A test calls show() first, since importing stays disabled
 * until the file is measured, and then requestImport(). Configuration and measured values may be
 * changed between those calls.
 */
#include "RecordingUiFixture.h"

#include "home/UploadProgressTracker.h"
#include "platform/async/ManualClock.h"
#include "recording_ui/AudioImportViewModel.h"
#include "services/PrivacyConsentManager.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace recording_ui_test;
using namespace std::chrono_literals;
using Details = AudioImportLimits::Details;

namespace {

constexpr qint64 MiB = 1048576;

// The import sheet's model over a configuration, a consent manager, upload
// progress and a home model that imports after `home->delay` on the manual clock.
struct ImportFixture {
    // Starts with a configuration that is present but sets no limits; a test that needs none at
    // all resets it.
    ImportFixture() {
        config.config = ConfigList{};
        model = makeModel();
    }

    std::unique_ptr<AudioImportViewModel> makeModel() {
        auto made = std::make_unique<AudioImportViewModel>(
            home, &homeState, QStringLiteral("/music/Interview.m4a"), config, consent, uploads);
        // Reads `measured` at the time of the call, so a test can let the file change between two
        // measurements. The coroutine never suspends, so the result is there as soon as measure()
        // returns, which show() relies on.
        made->measureFile = [this](QString) -> QCoro::Task<Details> {
            ++measurements;
            co_return measured;
        };
        made->consentDelayMs = 1;
        return made;
    }

    // Shows the sheet: measures the file.
    void show() {
        model->measure();
        ASSERT_TRUE(model->details().has_value());
    }

    // The order matters: consent is built from defaults and config, and home from clock. The model
    // comes last, so it is destroyed before the objects it was given.
    ManualClock clock;
    FixedConfig config;
    MemoryDefaults defaults;
    PrivacyConsentManager consent{defaults, config, QStringLiteral("1.0")};
    UploadProgressTracker uploads;
    FakeHomeState homeState;
    std::shared_ptr<FakeImport> home = std::make_shared<FakeImport>(clock, QStringLiteral("/nowhere"));
    Details measured{5 * MiB, 120.0};
    int measurements = 0;
    std::unique_ptr<AudioImportViewModel> model;
};

} // namespace

TEST(AudioImportViewModel, LimitsRefuseLargeOrLongFilesAndSizeWinsOverLength) {
    const QString sizeText = QStringLiteral("This file is larger than %1 MB. Choose a smaller file.");
    const QString lengthText =
        QStringLiteral("This recording is longer than %1 minutes. Choose a shorter one.");
    // An empty notice means the file is accepted. Both limits are inclusive: 100 MiB is 104857600
    // bytes and passes while 104857601 is refused, and "90" minutes is 5400 s, which passes while
    // 95 * 60 = 5700 s does not.
    const struct {
        const char *name;
        bool configured;
        std::optional<QString> sizeLimit;
        std::optional<QString> lengthLimit;
        Details details;
        QString notice;
    } cases[] = {
        {"150 MiB over the default", true, std::nullopt, std::nullopt, {150 * MiB, 60.0}, sizeText.arg(100)},
        {"exactly 100 MiB", true, std::nullopt, std::nullopt, {100 * MiB, 60.0}, QString()},
        {"one byte over 100 MiB", true, std::nullopt, std::nullopt, {100 * MiB + 1, 60.0}, sizeText.arg(100)},
        {"95 min over 90", true, std::nullopt, QStringLiteral("90"), {MiB, 95 * 60.0}, lengthText.arg(90)},
        {"exactly 5400 s", true, std::nullopt, QStringLiteral("90"), {MiB, 5400.0}, QString()},
        {"both over: size wins",
         true,
         std::nullopt,
         QStringLiteral("90"),
         {150 * MiB, 95 * 60.0},
         sizeText.arg(100)},
        {"configured size", true, QStringLiteral("20"), std::nullopt, {25 * MiB, 60.0}, sizeText.arg(20)},
        {"no configuration: 100 MiB", false, std::nullopt, std::nullopt, {150 * MiB, 1e6}, sizeText.arg(100)},
        {"no configuration: no length limit", false, std::nullopt, std::nullopt, {MiB, 1e6}, QString()},
        {"nothing measured",
         true,
         std::nullopt,
         QStringLiteral("90"),
         {std::nullopt, std::nullopt},
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        // The limits are set after the model was built, so it has to read them later than in its
        // constructor.
        if (c.configured) {
            f.config.config->maxRecordingFileSizeInMB = c.sizeLimit;
            f.config.config->maxRecordingDuration = c.lengthLimit;
        } else {
            // No configuration differs from one with unset fields, yet the 100 MB default holds in
            // both.
            f.config.config.reset();
        }
        f.measured = c.details;
        EXPECT_FALSE(f.model->importEnabled()); // still measuring
        f.show();
        EXPECT_EQ(f.model->notice(), c.notice);
        EXPECT_EQ(f.model->importEnabled(), c.notice.isEmpty());
    }
}

TEST(AudioImportViewModel, DetailsLineJoinsSizeAndLength) {
    const struct {
        Details details;
        const char *text;
    } cases[] = {
        {{5 * 1000 * 1000, 330.0}, "5.0 MB \u00B7 5 min, 30 sec"},
        {{std::nullopt, 3600.0}, "1 hr"},
        {{std::nullopt, 3599.0}, "59 min, 59 sec"},
        {{std::nullopt, 3900.0}, "1 hr, 5 min"},
        {{1500, std::nullopt}, "1.5 kB"},
        {{std::nullopt, std::nullopt}, ""},
    };
    // Sizes count in thousands here, unlike the limits: 1500 bytes give 1.5 kB. Lengths drop zero
    // parts, so 3600 s is "1 hr" and 3900 s is "1 hr, 5 min". A missing value takes its separator
    // with it.
    for (const auto &c : cases) {
        EXPECT_EQ(AudioImportViewModel::detailsLine(c.details).toStdString(), std::string(c.text));
    }
}

TEST(AudioImportViewModel, ImportFollowsItsUploadAndClosesOnSuccess) {
    ImportFixture f;
    f.show();
    f.homeState.setRefreshing(true);
    EXPECT_FALSE(f.model->importEnabled());
    f.homeState.setRefreshing(false);

    // Another note's upload was already the latest: not this import's.
    const QUuid earlier = QUuid::createUuid();
    f.uploads.begin(earlier);
    f.uploads.update(earlier, 0.5);
    // Keeps the import running until the clock is advanced, so the states in between can be
    // checked.
    f.home->delay = 5s;
    QSignalSpy dismissed(f.model.get(), &AudioImportViewModel::dismissRequested);
    f.model->requestImport();
    ASSERT_TRUE(f.model->working());
    EXPECT_FALSE(f.model->cancelEnabled());
    EXPECT_FALSE(f.model->importEnabled());
    EXPECT_EQ(f.measurements, 2); // measured again at import
    EXPECT_EQ(f.model->progressKind(), QStringLiteral("indeterminate"));
    EXPECT_EQ(f.model->progressLabel(), QStringLiteral("Uploading audio\u2026"));

    // An upload that begins while the import runs is taken as its own, and its fraction is shown.
    const QUuid upload = QUuid::createUuid();
    f.uploads.begin(upload);
    f.uploads.update(upload, 0.42);
    EXPECT_EQ(f.model->progressKind(), QStringLiteral("fraction"));
    EXPECT_DOUBLE_EQ(f.model->progressValue(), 0.42);
    EXPECT_EQ(f.model->progressLabel(), UploadProgressTracker::label(std::optional<double>(0.42)));
    // At 1.0 the bar turns indeterminate again, because the import itself has not finished yet.
    f.uploads.update(upload, 1.0);
    EXPECT_EQ(f.model->progressKind(), QStringLiteral("indeterminate"));
    EXPECT_EQ(f.model->progressLabel(), UploadProgressTracker::label(std::optional<double>(1.0)));

    f.clock.advance(5s);
    ASSERT_TRUE(waitUntil([&] { return dismissed.count() == 1; }));
    ASSERT_EQ(f.home->calls.size(), 1u);
    EXPECT_EQ(f.home->calls[0].path, QStringLiteral("/music/Interview.m4a"));
    EXPECT_FALSE(f.model->working());
}

TEST(AudioImportViewModel, AFailureStaysInTheSheetAndAFileGrownPastTheLimitIsNotImported) {
    ImportFixture f;
    f.show();
    f.home->succeeds = false;
    f.home->error = QStringLiteral("The library is busy.");
    f.model->requestImport();
    ASSERT_TRUE(waitUntil([&] { return !f.model->working(); }));
    EXPECT_EQ(f.model->notice(), QStringLiteral("The library is busy."));
    // The message has moved into the sheet's notice and is no longer held by the home model.
    EXPECT_FALSE(f.home->actionError());
    EXPECT_TRUE(f.model->importEnabled());

    // The old error stays during the next attempt and is replaced by its outcome.
    f.home->delay = 5s;
    // The sheet was shown with 5 MiB, so only the measurement at import can catch this. The clock
    // is not advanced, so an import that had started would still be working; it was refused before
    // reaching the home model.
    f.measured = Details{150 * MiB, 60.0};
    f.model->requestImport();
    EXPECT_EQ(f.model->notice(), QStringLiteral("This file is larger than 100 MB. Choose a smaller file."));
    EXPECT_FALSE(f.model->working());
    EXPECT_EQ(f.home->calls.size(), 1u);

    // An import that throws does not escape; its message falls back to a text.
    ImportFixture throwing;
    throwing.show();
    throwing.home->throws = true;
    throwing.model->requestImport();
    ASSERT_TRUE(waitUntil([&] { return !throwing.model->working(); }));
    EXPECT_FALSE(throwing.model->notice().isEmpty());
}

TEST(AudioImportViewModel, MissingConsentAsksFirstAndContinuingImportsOnce) {
    ImportFixture f;
    // Matches the version the consent manager was built with, which makes it ask. With the field
    // unset, as in the other tests, requestImport() starts at once.
    f.config.config->appReviewVersion = QStringLiteral("1.0");
    ASSERT_TRUE(f.consent.needsConsent());
    f.show();
    f.model->requestImport();
    EXPECT_FALSE(f.model->working());
    EXPECT_FALSE(f.model->consentShown()); // comes up after the delay
    ASSERT_TRUE(waitUntil([&] { return f.model->consentShown(); }));
    // Dismissing drops the pending import but leaves the sheet usable, so the user can ask again.
    f.model->dismissConsent();
    EXPECT_FALSE(f.model->consentShown());
    EXPECT_TRUE(f.home->calls.empty());
    EXPECT_TRUE(f.model->importEnabled());

    f.model->requestImport();
    f.model->requestImport(); // a second click replaces the pending action
    ASSERT_TRUE(waitUntil([&] { return f.model->consentShown(); }));
    f.model->acceptConsent();
    ASSERT_TRUE(waitUntil([&] { return f.home->calls.size() == 1u; }));
    EXPECT_FALSE(f.consent.needsConsent());
    // Gives a second queued import the chance to run, so that the count below would show it.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.home->calls.size(), 1u);
}
