/*
 * Test doubles for the services an app model works with. A test presets their public fields, hands
 * the fakes over, then reads back counters, lists and stored callbacks, which it can also invoke
 * itself. Some calls go into one journal shared by pointer, which shows their order across fakes;
 * the rest are recorded only in the fake that received them. Changing a field notifies no
 * observer: the test has to call announce() on that fake's changes. The home model and the startup
 * service can also be held mid-call by a manual clock.
 */
#pragma once

#include "app/model/AppModelParts.h"
#include "app/model/StartupServing.h"
#include "platform/async/ManualClock.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <memory>

// What the fakes were asked to do, in order, shared by all fakes of one test.
using Journal = std::shared_ptr<QStringList>;

// Observers registered through observeChanges(), called while their context lives.
class FakeChanges {
public:
    // Returns an empty connection, so disconnecting it has no effect. An observer falls silent
    // only when its context is destroyed and the QPointer turns null; one added with a null
    // context is therefore never called.
    QMetaObject::Connection add(const QObject *context, std::function<void()> onChange) {
        m_observers.append({QPointer<const QObject>(context), std::move(onChange)});
        return {};
    }
    void announce() {
        for (const auto &[context, onChange] : m_observers) {
            if (context) {
                onChange();
            }
        }
    }

private:
    QList<std::pair<QPointer<const QObject>, std::function<void()>>> m_observers;
};

class FakeHomeModel : public HomeModelProtocol {
public:
    // The gate is borrowed and may be null, in which case a pass finishes without suspending.
    FakeHomeModel(ManualClock *gate, int uploads) : m_gate(gate), m_uploads(uploads) {}

    // With a gate, a pass lasts until the test advances the clock by 1 s.
    QCoro::Task<int> uploadPendingRecordings() override {
        if (m_gate) {
            auto waiting = m_gate->sleep(std::chrono::seconds(1));
            co_await std::move(waiting);
        }
        // Read through this after the wait, so the model must stay alive until a gated pass has
        // finished.
        co_return m_uploads;
    }

private:
    ManualClock *m_gate;
    int m_uploads;
};

class FakeHomeModelFactory : public HomeModelFactory {
public:
    // Copies gate and uploadsPerPass into the new model, so changing them later affects only
    // models made afterwards. lastLibrary is a strong reference: it keeps the library alive until
    // the next call or the end of the factory, even if the app model lets go of it.
    std::shared_ptr<HomeModelProtocol> makeHomeModel(QSharedPointer<StoreContainer> library) override {
        ++made;
        lastLibrary = library;
        return std::make_shared<FakeHomeModel>(gate, uploadsPerPass);
    }

    ManualClock *gate = nullptr;
    int uploadsPerPass = 0;
    int made = 0;
    QSharedPointer<StoreContainer> lastLibrary;
};

// Shared with the test, so it can be read after the model dropped the download.
struct FirstDownloadState {
    bool succeeded = false;
    bool cancelled = false;
    FirstDownloadFactory::OnSynced onSynced;
    // Held by value, so its address stays good for as long as somebody holds the state, even after
    // the download itself is gone.
    QObject viewModel;
};

class FakeFirstDownload : public FirstDownloadProtocol {
public:
    FakeFirstDownload(std::shared_ptr<FirstDownloadState> state, Journal journal)
        : m_state(std::move(state)), m_journal(std::move(journal)) {}

    bool hasSucceeded() const override { return m_state->succeeded; }
    void cancel() override {
        m_state->cancelled = true;
        m_journal->append(QStringLiteral("sync.cancel"));
    }
    QObject *viewModel() override { return &m_state->viewModel; }

private:
    std::shared_ptr<FirstDownloadState> m_state;
    Journal m_journal;
};

class FakeFirstDownloadFactory : public FirstDownloadFactory {
public:
    explicit FakeFirstDownloadFactory(Journal journal) : m_journal(std::move(journal)) {}

    std::unique_ptr<FirstDownloadProtocol> makeFirstDownload(QSharedPointer<StoreContainer>,
                                                             OnSynced onSynced) override {
        made.append(std::make_shared<FirstDownloadState>());
        // Kept for the test, which reports a finished sync by calling made.last()->onSynced; the
        // fake download never calls it.
        made.last()->onSynced = std::move(onSynced);
        return std::make_unique<FakeFirstDownload>(made.last(), m_journal);
    }

    QList<std::shared_ptr<FirstDownloadState>> made;

private:
    Journal m_journal;
};

class FakeRecordingSession : public RecordingSessionProtocol {
public:
    explicit FakeRecordingSession(Journal journal) : m_journal(std::move(journal)) {}

    QCoro::Task<void> start(std::shared_ptr<HomeModelProtocol> home, bool showPanelIfBusy,
                            std::optional<RecordingMode> mode) override {
        // Only whether a home model came is stored, so the list does not keep one alive. The
        // values follow the field order of Start; swapping the two flags would still compile.
        starts.append({home != nullptr, showPanelIfBusy, mode});
        co_return;
    }
    bool isBusy() const override { return busy; }
    void stopForSignOut() override { m_journal->append(QStringLiteral("recording.stopForSignOut")); }
    void setCanStartCapture(std::function<bool()> canStart) override {
        canStartCapture = std::move(canStart);
    }
    void setShowInNotch(std::function<bool(std::function<void()>)> show) override {
        showInNotch = std::move(show);
    }
    void setHideFromNotch(std::function<void()> hide) override { hideFromNotch = std::move(hide); }
    QVariant notchRowView() const override { return notchRow; }
    void offerLeftoverRecordings(std::function<std::shared_ptr<HomeModelProtocol>()> makeHome) override {
        ++leftoverOffers;
        // makeHome is asked only when leftovers exist, and its result is dropped right after the
        // null check. With hasLeftovers true and makeHome returning null, leftoverOffers becomes 1
        // and leftoverHomesMade stays 0.
        if (hasLeftovers && makeHome()) {
            ++leftoverHomesMade;
        }
    }
    QMetaObject::Connection observeChanges(const QObject *context, std::function<void()> onChange) override {
        return changes.add(context, std::move(onChange));
    }

    struct Start {
        bool withHomeModel;
        bool showPanelIfBusy;
        std::optional<RecordingMode> mode;
    };
    QList<Start> starts;
    bool busy = false;
    bool hasLeftovers = false;
    int leftoverOffers = 0;
    int leftoverHomesMade = 0;
    std::function<bool()> canStartCapture;
    std::function<bool(std::function<void()>)> showInNotch;
    std::function<void()> hideFromNotch;
    QVariant notchRow = QStringLiteral("the recording row");
    FakeChanges changes;

private:
    Journal m_journal;
};

class FakeDictationSession : public DictationSessionProtocol {
public:
    explicit FakeDictationSession(Journal journal) : m_journal(std::move(journal)) {}

    // Kept twice: typed in accounts, and as text in the journal to show its place among other
    // calls. User 42 gives dictation.setAccount(42), an empty value gives
    // dictation.setAccount(none).
    void setAccount(std::optional<qint64> userID) override {
        accounts.append(userID);
        m_journal->append(QStringLiteral("dictation.setAccount(%1)")
                              .arg(userID ? QString::number(*userID) : QStringLiteral("none")));
    }
    bool isBusy() const override { return busy; }
    bool hasPendingRecording() const override { return pendingRecording; }
    bool canUseNotch() const override { return notch; }
    void updatePresentation() override { ++presentationUpdates; }
    bool hasNotchActivity() const override { return activity.has_value(); }
    void setNotchActivity(std::optional<NotchActivity> newActivity) override {
        activity = std::move(newActivity);
    }
    void setCanStartRecording(std::function<bool()> canStart) override {
        canStartRecording = std::move(canStart);
    }
    QMetaObject::Connection observeChanges(const QObject *context, std::function<void()> onChange) override {
        return changes.add(context, std::move(onChange));
    }

    QList<std::optional<qint64>> accounts;
    bool busy = false;
    bool pendingRecording = false;
    bool notch = false;
    int presentationUpdates = 0;
    std::optional<NotchActivity> activity;
    std::function<bool()> canStartRecording;
    FakeChanges changes;

private:
    Journal m_journal;
};

class FakeMeetingDetection : public MeetingDetectionProtocol {
public:
    void setStartRecording(std::function<void()> start) override { startRecording = std::move(start); }
    bool isAvailable() const override { return available; }
    void setAvailable(bool value) override { available = value; }
    // Switching availability on, updating, switching it off and updating again leaves true, false;
    // setAvailable() alone adds nothing.
    void updateMonitoring() override { monitoringUpdates.append(available); }
    std::optional<QString> liveMeetingName() const override { return liveMeeting; }
    void recordLiveMeeting() override { ++liveMeetingRecordings; }
    QMetaObject::Connection observeChanges(const QObject *context, std::function<void()> onChange) override {
        return changes.add(context, std::move(onChange));
    }

    std::function<void()> startRecording;
    std::optional<QString> liveMeeting;
    int liveMeetingRecordings = 0;
    bool available = false;
    QList<bool> monitoringUpdates; // `available` at each updateMonitoring()
    FakeChanges changes;
};

class FakeStartupService : public StartupServing {
public:
    QCoro::Task<StartupOutcome> run() override {
        // Counted before the wait, so a run held at the gate already shows up here.
        ++runs;
        if (gate) {
            auto waiting = gate->sleep(std::chrono::seconds(1));
            co_await std::move(waiting);
        }
        // Read after the wait, so a test may change outcome while a run is suspended. Returning a
        // copy leaves the member intact for further runs.
        const StartupOutcome copy = outcome;
        co_return copy;
    }
    QCoro::Task<void> warmUp() override {
        ++warmUps;
        co_return;
    }
    std::optional<qint64> signedOutUserID() const override { return signedOut; }

    StartupOutcome outcome = StartupOutcome::ready();
    std::optional<qint64> signedOut;
    ManualClock *gate = nullptr;
    int runs = 0;
    int warmUps = 0;
};
