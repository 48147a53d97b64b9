#pragma once

#include "QmlHarness.h"
#include "capture/SleepWatcher.h"
#include "dictation/DictationInsertion.h"
#include "dictation/DictationSession.h"
#include "platform/async/ManualClock.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/desktop/MemoryAccessibilityReader.h"
#include "platform/desktop/MemoryGlobalInputMonitor.h"
#include "platform/desktop/MemoryWindowFocusReader.h"
#include "platform/desktop/SessionLockState.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "services/ConfigServiceProtocol.h"
#include "services/FakePermissionManager.h"
#include "services/PrivacyConsentManager.h"

#include <QMap>
#include <functional>
#include <QStringList>
#include <memory>

#include <gtest/gtest.h>

namespace pages_test {

constexpr qint64 kUser = 42;

// A recorder that never records: the pages only read the history and settings.
class IdleRecorder : public DictationRecorder {
public:
    Phase phase() const override { return Phase::ready; }
    std::optional<QUrl> fileURL() const override { return std::nullopt; }
    double duration() const override { return 0; }
    std::optional<QString> error() const override { return std::nullopt; }
    QList<float> levels() const override { return {}; }
    QCoro::Task<void> start() override { co_return; }
    void stop() override {}
    void stopPlayback() override {}
    void discard() override {}
};

// History answers after 100 virtual ms: the cache, scripted pages and deletes.
class HistoryBackend : public DictationBackend {
public:
    explicit HistoryBackend(ManualClock &clock) : m_clock(clock) {}

    QCoro::Task<DictationEntry> transcribe(DictationRequest, qint64, RequestContext) override;
    QCoro::Task<QList<DictationEntry>> cachedEntries(qint64, RequestContext context) override;
    QCoro::Task<void> deleteEntry(DictationEntry entry, qint64, RequestContext context) override;
    QCoro::Task<DictationHistoryPage> fetchHistoryPage(qint64, qint64 page, qint64 limit,
                                                       RequestContext context) override;
    void resetCaches() override {}

    QList<DictationEntry> cached;
    QMap<qint64, DictationHistoryPage> pages;
    QList<QPair<qint64, qint64>> pagesAsked;
    QList<QUuid> deleted;
    int cachedReads = 0;

private:
    ManualClock &m_clock;
};

// A remote configuration that names (or not) the version under review.
struct ReviewConfig : ConfigServiceProtocol {
    QCoro::Task<APIResponse<ConfigResponseData>> fetchConfig(RequestContext) override;
    std::optional<ConfigList> cachedConfig() const override;
    std::optional<QString> reviewVersion;
};

// A history entry created at 9:`minute` on 1 January 2026 (UTC).
DictationEntry entry(const QString &text, int minute);

// The session's desktop hooks answered quietly: ready, online, one screen,
// no sound, no analytics, nothing copied; trusted as `accessibilityTrusted` says.
void quietDesktop(DictationSession::Parts &parts, std::function<bool()> accessibilityTrusted);

// The real dictation session over in-memory desktop doubles and the history
// backend, a consent manager, a test Theme and a QML engine that collects
// every warning.
class DictationPagesFixture : public ::testing::Test {
protected:
    DictationPagesFixture();
    ~DictationPagesFixture() override;

    // Signs the session in and, with `entries`, shows them as its loaded history.
    void signIn(const QList<DictationEntry> &entries = {});
    void setDark(bool dark);
    // Lets the pending history work finish.
    void finishWork();

    MemoryDefaults defaults;
    ManualClock clock;
    MemoryGlobalInputMonitor monitor;
    DictationShortcut shortcut{monitor};
    MemoryWindowFocusReader windows;
    MemoryAccessibilityReader accessibility;
    MemorySessionLockState lock;
    DictationInsertion insertion{windows, accessibility, lock, DictationPasteTransport(), clock};
    SleepWatcher sleepWatcher;
    std::shared_ptr<FakePermissionManager> permissions = std::make_shared<FakePermissionManager>();
    HistoryBackend *backend = nullptr;
    std::unique_ptr<DictationSession> session;
    ReviewConfig config;
    MemoryDefaults consentDefaults;
    std::unique_ptr<PrivacyConsentManager> consent;
    FakeColorSchemeSource desktop;
    Theme theme;
    std::unique_ptr<QmlHarness> harness;
    QStringList warnings;
    bool trusted = true;
};

} // namespace pages_test
