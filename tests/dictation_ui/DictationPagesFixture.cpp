/*
 * Plays the backend and the configuration from scripted data and builds a real dictation session
 * around them. Cache reads, page fetches and deletes each wait 100 virtual ms, so they stay
 * pending until finishWork() advances the clock. The session owns the backend, while the fixture
 * keeps a plain pointer to script replies and read the recorded calls.
 */
#include "DictationPagesFixture.h"

#include "platform/sounds/MemoryEventSoundPlayer.h"
#include "platform/ui/UiKit.h"

#include <QCoreApplication>

using namespace std::chrono_literals;

namespace pages_test {

QCoro::Task<DictationEntry> HistoryBackend::transcribe(DictationRequest, qint64, RequestContext) {
    co_return DictationEntry{};
}

QCoro::Task<QList<DictationEntry>> HistoryBackend::cachedEntries(qint64, RequestContext context) {
    auto waiting = m_clock.sleep(100ms, context.cancel);
    co_await std::move(waiting);
    // Counted and copied after the wait, so a read in progress is not counted yet and returns
    // whatever `cached` holds when it ends.
    ++cachedReads;
    QList<DictationEntry> copy = cached;
    co_return copy;
}

QCoro::Task<void> HistoryBackend::deleteEntry(DictationEntry entry, qint64, RequestContext context) {
    auto waiting = m_clock.sleep(100ms, context.cancel);
    co_await std::move(waiting);
    // Only the id is recorded. `cached` and `pages` stay as scripted, so a later read can return
    // the deleted entry again.
    deleted.append(entry.id);
}

QCoro::Task<DictationHistoryPage> HistoryBackend::fetchHistoryPage(qint64, qint64 page, qint64 limit,
                                                                   RequestContext context) {
    // Recorded before the wait, so a test sees the request while it is still running.
    pagesAsked.append({page, limit});
    auto waiting = m_clock.sleep(100ms, context.cancel);
    co_await std::move(waiting);
    // A page that was not scripted comes back default-made, with its number set to the one asked
    // for.
    DictationHistoryPage copy = pages.value(page);
    copy.page = page;
    co_return copy;
}

QCoro::Task<APIResponse<ConfigResponseData>> ReviewConfig::fetchConfig(RequestContext) {
    co_return APIResponse<ConfigResponseData>{};
}

std::optional<ConfigList> ReviewConfig::cachedConfig() const {
    if (!reviewVersion) {
        return std::nullopt;
    }
    ConfigList list;
    list.appReviewVersion = reviewVersion;
    return list;
}

// `minute` must be 0 to 59 for a valid time. Each call makes a new id, so equal texts still give
// different entries.
DictationEntry entry(const QString &text, int minute) {
    DictationEntry e;
    e.id = QUuid::createUuid();
    e.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, minute), Qt::UTC);
    e.text = text;
    e.language = QStringLiteral("en");
    e.duration = 4.2;
    return e;
}

void quietDesktop(DictationSession::Parts &parts, std::function<bool()> accessibilityTrusted) {
    parts.permissionsReady = [] {
        return true;
    };
    parts.accessibilityTrusted = std::move(accessibilityTrusted);
    parts.sounds = std::make_shared<MemoryEventSoundPlayer>();
    parts.track = [](const AnalyticsEvent &) {
    };
    parts.captureError = [](const std::exception &) {
    };
    parts.copyText = [](const QString &) {
    };
    parts.screens = [] {
        return QList<DictationScreen>{{QStringLiteral("primary"), QRect(0, 0, 1920, 1080), true}};
    };
    parts.pointer = [] {
        return QPointF(10, 10);
    };
    parts.isOnline = [] {
        return true;
    };
}

DictationPagesFixture::DictationPagesFixture()
    : theme(&defaults, &desktop, [] { return false; }), harness(std::make_unique<QmlHarness>()) {
    Theme::setShared(&theme);
    UiKit::prepare(harness->engine());
    harness->collectWarnings(warnings);
    // The pointer is taken before ownership moves into the parts; it is valid as long as the
    // session lives.
    auto backendPtr = std::make_unique<HistoryBackend>(clock);
    backend = backendPtr.get();
    DictationSession::Parts parts;
    parts.backend = std::move(backendPtr);
    parts.recorder = std::make_unique<IdleRecorder>();
    parts.shortcut = &shortcut;
    parts.insertion = &insertion;
    parts.defaults = &defaults;
    parts.sleeper = &clock;
    // The hook reads `trusted` at each call, so a test can change it after the session is built.
    quietDesktop(parts, [this] {
        return trusted;
    });
    parts.sleepWatcher = &sleepWatcher;
    parts.permissions = permissions;
    session = std::make_unique<DictationSession>(std::move(parts));
    consent = std::make_unique<PrivacyConsentManager>(consentDefaults, config, QStringLiteral("2.0"));
}

DictationPagesFixture::~DictationPagesFixture() {
    // The QML goes first because its bindings may still read the shared theme, which is cleared
    // next.
    harness.reset();
    Theme::setShared(nullptr);
}

void DictationPagesFixture::signIn(const QList<DictationEntry> &entries) {
    session->setAccount(kUser);
    if (entries.isEmpty()) {
        return;
    }
    backend->cached = entries;
    session->refreshHistory();
    finishWork();
    // Forgets the requests of this load, so tests count only their own. `cachedReads` is not
    // reset.
    backend->pagesAsked.clear();
}

void DictationPagesFixture::setDark(bool dark) {
    defaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
    theme.refresh();
    QCoreApplication::processEvents();
}

void DictationPagesFixture::finishWork() {
    // Small steps matter: a reply may start another wait, which a single long jump would leave
    // pending.
    for (int i = 0; i < 5; ++i) {
        clock.advance(100ms);
        QCoreApplication::processEvents();
    }
}

} // namespace pages_test
