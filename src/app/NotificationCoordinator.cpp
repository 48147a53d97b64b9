/*
 * Connects app events to the work they call for: launch, activation, notifications, opened URLs,
 * library changes and quitting. Much of it ends in a reconciliation, which reads the notes listing
 * page by page into the current library. One runs at a time; a request without a library or a
 * signed-in user is remembered in the defaults until configure supplies a library. Quitting is
 * decided by the recording session's state, with the user's answer coming back in a separate call.
 * Coroutines outlive the calls that start them, so they check for the coordinator's end and for
 * cancellation after waiting.
 */
#include "NotificationCoordinator.h"

#include "account/SessionStoring.h"
#include "app/NotesPageSource.h"
#include "app/ProcessingWatch.h"
#include "app/ShellDictationSession.h"
#include "app/ShellRecordingSession.h"
#include "backend/APIError.h"
#include "platform/async/Clock.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/core/AppError.h"
#include "platform/core/AppNotices.h"
#include "platform/core/Log.h"
#include "platform/defaults/Defaults.h"
#include "platform/json/Rfc3339.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/web_auth/UrlOpenRouter.h"
#include "tasks/TaskReminderScheduler.h"

#include <QRegularExpression>
#include <QUrl>
#include <cmath>

namespace {

// Must stay in lower case, because handleURLEvent lowers the incoming scheme before it compares.
const QString signInScheme = QStringLiteral("com.corvanehq.mac");
// Not used as a key itself: the session turns it into the account's own key, so accounts do not
// share a sync date.
const QString lastSyncDateItem = QStringLiteral("last_sync_date");

// Prefers an AppError's localized text and falls back to what() when there is none or it is empty.
QString describe(const std::exception &error) {
    if (const auto *appError = dynamic_cast<const AppError *>(&error)) {
        const QString text = appError->localizedDescription();
        if (!text.isEmpty()) {
            return text;
        }
    }
    return QString::fromUtf8(error.what());
}

} // namespace

// The dependencies asserted here are required; the others are optional and are tested before use.
// The window opener starts as an empty function, so it can be called without a test.
NotificationCoordinator::NotificationCoordinator(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_openMainWindow([] {}) {
    Q_ASSERT(m_deps.defaults && m_deps.session && m_deps.clock && m_deps.sleeper && m_deps.pages &&
             m_deps.push && m_deps.makePageWriter);
    m_processing = std::make_unique<ProcessingWatch>(*m_deps.sleeper, [this] { requestReconciliation(); });
}

// Tells a running reconciliation to stop; its lifetime guards keep it from using the coordinator
// once it resumes.
NotificationCoordinator::~NotificationCoordinator() {
    if (m_running) {
        m_running->cancel.cancel();
    }
}

void NotificationCoordinator::setOpenMainWindow(std::function<void()> open) {
    // A null function is replaced by one that does nothing, since calling an empty std::function
    // throws.
    m_openMainWindow = open ? std::move(open) : [] {
    };
}

bool NotificationCoordinator::isSignedIn() const {
    return m_deps.session->isLoggedIn();
}

// Launch -------------------------------------------------------------------

void NotificationCoordinator::applicationWillFinishLaunching() {
    if (m_deps.applyAppearance) {
        m_deps.applyAppearance();
    }
}

void NotificationCoordinator::applicationDidFinishLaunching() {
    // True means a relaunch has taken over, so this process connects nothing and starts no
    // analytics.
    if (m_deps.offerMoveToApplications && m_deps.offerMoveToApplications()) {
        return;
    }
    if (m_deps.urlEvents) {
        connect(m_deps.urlEvents, &UrlOpenRouter::urlOpened, this, &NotificationCoordinator::handleURLEvent,
                Qt::UniqueConnection);
        // Back from the browser: the sign-in screen (waiting, or on to the
        // exchange) comes to the front, even when the window was shown already.
        connect(m_deps.urlEvents, &UrlOpenRouter::signInCallbackArrived, this,
                &NotificationCoordinator::signInCallbackArrived, Qt::UniqueConnection);
    }
    if (m_deps.startAnalytics) {
        m_deps.startAnalytics();
    }
    const std::optional<qint64> userId = m_deps.session->userID();
    // Needs both a login and a user id: an id alone may be there without a signed-in session.
    if (m_deps.identify && m_deps.session->isLoggedIn() && userId) {
        m_deps.identify(QString::number(*userId), m_deps.defaults->string(QStringLiteral("user_email")),
                        m_deps.defaults->string(QStringLiteral("user_name")));
    }
    if (m_deps.notifications) {
        connect(m_deps.notifications, &NotificationCenter::responded, this,
                &NotificationCoordinator::didReceiveNotificationResponse, Qt::UniqueConnection);
    }
    // The notice takes a lambda, which Qt::UniqueConnection cannot tell apart, so a flag keeps a
    // second call from observing twice.
    if (!m_observing) {
        m_observing = true;
        AppNotices::instance().observe(AppNotices::RemoteReconciliationRequested, this,
                                       [this](const QVariantMap &) { requestReconciliation(); });
    }
    if (m_deps.registerForRemoteNotifications) {
        m_deps.registerForRemoteNotifications(*this);
    }
}

// Remote notifications ------------------------------------------------------

void NotificationCoordinator::didRegisterForRemoteNotifications(const QByteArray &deviceToken) {
    // Saved as hex text, for example bytes 0A FF as "0aff", even when nobody is signed in;
    // configure uploads it once a user is.
    m_deps.defaults->set(deviceTokenKey, QString::fromLatin1(deviceToken.toHex()));
    if (isSignedIn()) {
        uploadDeviceToken();
    }
}

void NotificationCoordinator::didFailToRegisterForRemoteNotifications(const QString &description) {
    Log::line(QStringLiteral("Failed to register for remote notifications: ") + description);
}

void NotificationCoordinator::uploadDeviceToken() {
    const std::optional<QString> token = m_deps.defaults->string(deviceTokenKey);
    if (!token || token->isEmpty()) {
        return;
    }
    m_tokenUpload.emplace(m_deps.push->syncDeviceToken(*token, false));
}

void NotificationCoordinator::didReceiveRemoteNotification(const QVariantMap &userInfo) {
    handlePayload(userInfo);
}

// A payload that can't be read is logged and dropped here, so callers need not catch anything. The
// four content kinds share one response, because a reconciliation fetches whatever has changed.
void NotificationCoordinator::handlePayload(const QVariantMap &userInfo) {
    PushProcessing::Event event;
    try {
        event = m_deps.push->process(userInfo);
    } catch (const std::exception &error) {
        Log::line(QStringLiteral("Unable to process remote notification: ") + describe(error));
        return;
    }
    switch (event) {
    case PushProcessing::Event::aiCrafts:
    case PushProcessing::Event::titleAndSummary:
    case PushProcessing::Event::transcription:
    case PushProcessing::Event::tasks:
        requestReconciliation();
        if (m_deps.refreshProfile) {
            m_deps.refreshProfile();
        }
        break;
    case PushProcessing::Event::other:
        break;
    }
}

// Local notifications --------------------------------------------------------

void NotificationCoordinator::didReceiveNotificationResponse(const NotificationResponse &response) {
    // A task reminder's response is complete once the scheduler has taken it; it must not also
    // open the app or a note.
    if (m_deps.reminders && m_deps.reminders->handleResponse(response)) {
        return;
    }
    if (m_deps.activateApp) {
        m_deps.activateApp();
    }
    const QVariantMap &userInfo = response.content.userInfo;
    handlePayload(userInfo);
    // Independent of the payload's type: a note id still opens its note when handlePayload could
    // not read the kind.
    if (const std::optional<qint64> id = noteId(userInfo.value(QStringLiteral("note_id")))) {
        AppNotices::instance().post(AppNotices::OpenNoteRequested, {{QStringLiteral("noteId"), *id}});
    }
}

// Accepts whole numbers in the forms a payload may carry them, as integer, double or decimal text.
// Other types, including a missing value, give no id.
std::optional<qint64> NotificationCoordinator::noteId(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        bool ok = false;
        const qulonglong number = value.toULongLong(&ok);
        // A value above the signed maximum would turn negative in the conversion.
        if (!ok || number > qulonglong(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return qint64(number);
    }
    case QMetaType::Double: {
        // JSON numbers come back as doubles: a whole one in range is the integer it wrote.
        const double number = value.toDouble();
        // 42.0 becomes 42, while 42.5 and infinity are refused. The limit is 2^53, beyond which a
        // double can no longer hold every whole number, so the id might be a neighbour's.
        if (!std::isfinite(number) || std::trunc(number) != number ||
            std::fabs(number) > 9007199254740992.0) {
            return std::nullopt;
        }
        return qint64(number);
    }
    case QMetaType::QString: {
        // Stricter than toLongLong, which skips surrounding spaces: "+7" gives 7, but " 7" and
        // "7.5" give nothing. Too many digits pass the pattern and are caught by ok.
        static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
        const QString text = value.toString();
        if (!decimal.match(text).hasMatch()) {
            return std::nullopt;
        }
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// URL open events ------------------------------------------------------------

void NotificationCoordinator::handleURLEvent(const QString &text) {
    if (text.isEmpty()) {
        return;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return;
    }
    if (url.scheme().toLower() == signInScheme) {
        // The waiting browser sign-in takes its own callback.
        return;
    }
    // Without a way to ask, the window counts as hidden and is opened.
    if (!m_deps.hasVisibleMainWindow || !m_deps.hasVisibleMainWindow()) {
        m_openMainWindow();
    }
}

void NotificationCoordinator::signInCallbackArrived() {
    m_openMainWindow();
}

// Activation -----------------------------------------------------------------

void NotificationCoordinator::applicationDidBecomeActive() {
    if (!isSignedIn()) {
        return;
    }
    if (m_deps.refreshProfile) {
        m_deps.refreshProfile();
    }
    if (m_deps.reminders) {
        m_deps.reminders->requestReschedule();
    }
    requestReconciliation();
}

// Library --------------------------------------------------------------------

void NotificationCoordinator::configure(QSharedPointer<StoreContainer> container) {
    // Losing the library stops the run that is still writing to it. m_running stays set until the
    // coroutine itself has ended.
    if (!container && m_running) {
        m_running->cancel.cancel();
    }
    m_container = container;
    // Signed out, the watch is given no library, even if one is open.
    m_processing->watch(isSignedIn() ? container : QSharedPointer<StoreContainer>());
    if (m_deps.reminders) {
        const std::optional<qint64> userId = m_deps.session->userID();
        m_deps.reminders->start(container, userId ? QString::number(*userId) : QString());
    }
    // Picks up a request that came too early or a run that failed, also from an earlier start, as
    // the flag is kept in the defaults.
    if (m_container && m_deps.defaults->boolValue(pendingReconciliationKey)) {
        requestReconciliation();
    }
    if (isSignedIn()) {
        uploadDeviceToken();
    }
}

// Starts a run unless one is active. Without a library or a login it only raises the pending flag,
// which configure reads.
void NotificationCoordinator::requestReconciliation() {
    if (m_running) {
        return;
    }
    if (!m_container || !isSignedIn()) {
        m_deps.defaults->set(pendingReconciliationKey, true);
        return;
    }
    // Taken before the first page is fetched. It becomes the next sync date, so notes changed on
    // the server during the run are listed again next time instead of being missed.
    const QDateTime startDate = m_deps.clock->now();
    const quint64 run = ++m_runCounter;
    CancelToken cancel;
    // Set before the coroutine is started: it runs at once up to its first real wait and may even
    // finish, and then has to find this entry to clear it.
    m_running = Running{run, cancel};
    m_reconciliationTask.emplace(runReconciliation(m_container, startDate, cancel, run));
}

// Wraps reconcile with the bookkeeping for success and failure. The arguments are taken by value
// because the coroutine goes on after its caller has returned.
QCoro::Task<void> NotificationCoordinator::runReconciliation(QSharedPointer<StoreContainer> container,
                                                             QDateTime startDate, CancelToken cancel,
                                                             quint64 run) {
    LifetimeGuard alive(this);
    std::optional<QString> failure;
    try {
        auto reconciling = reconcile(container, startDate, cancel);
        co_await std::move(reconciling);
    } catch (const std::exception &error) {
        // Only noted here; acting on it needs members, which may be touched only after the guard
        // below has been checked.
        failure = describe(error);
    }
    if (!alive) {
        co_return;
    }
    if (failure) {
        // Keeps the request alive, so the next configure with a library tries again.
        m_deps.defaults->set(pendingReconciliationKey, true);
        Log::line(QStringLiteral("Reconciliation failed: ") + *failure);
    }
    // The number makes sure that a run clears its own entry and not that of a later one. It is
    // cleared before the check and the signal, so either may start a new run.
    if (m_running && m_running->run == run) {
        m_running.reset();
    }
    m_processing->check();
    Q_EMIT reconciliationFinished(!failure);
}

// Reads and writes page after page. Pages already written stay saved if a later one fails, but the
// sync date does not move, so the next run starts from the same date and finds those notes by
// their server ids.
QCoro::Task<void> NotificationCoordinator::reconcile(QSharedPointer<StoreContainer> container,
                                                     QDateTime startDate, CancelToken cancel) {
    LifetimeGuard alive(this);
    std::unique_ptr<NotePageWriting> writer = m_deps.makePageWriter(container);
    // Worked out before the first wait, so the date is stored for the account the run began with.
    const QString lastSyncKey = m_deps.session->accountKey(lastSyncDateItem);
    const std::optional<QString> lastSyncDate = m_deps.defaults->string(lastSyncKey);
    for (int page = 1;; ++page) {
        cancel.throwIfCancelled();
        auto fetching = m_deps.pages->fetchNotes(page, pageSize, lastSyncDate, cancel);
        const FetchNotesResponse response = co_await std::move(fetching);
        // The coordinator may have gone during the wait, so this comes before members are used
        // again.
        alive.check();
        cancel.throwIfCancelled();
        if (!response.success) {
            throw APIError(APIError::Kind::serverError);
        }
        const MetaDTO &meta = response.data.meta;
        // A reply for another page number is refused, as writing it would leave the requested page
        // unread.
        if (meta.totalCount < 0 || meta.totalPages < 0 || meta.currentPage != page) {
            throw APIError(APIError::Kind::decodingError);
        }
        writer->upsert(response.data.items);
        // With 3 pages in total, pages 1 and 2 go on and page 3 stops, since 3 < 4. A total of 0
        // stops after the first page.
        if (meta.totalPages < page + 1) {
            break;
        }
    }
    // Cancelled during the last write: the sync date and the pending flag stay as they were, and
    // no change is announced.
    if (cancel.isCancelled()) {
        co_return;
    }
    // Reached once the last page is written; saving the date earlier would skip the unread pages
    // in the next run.
    m_deps.defaults->set(lastSyncKey, Rfc3339::format(startDate));
    m_deps.defaults->set(pendingReconciliationKey, false);
    AppNotices::instance().post(AppNotices::RemoteContentChanged);
}

// Quit -----------------------------------------------------------------------

NotificationCoordinator::TerminateReply NotificationCoordinator::applicationShouldTerminate() {
    if (!m_recordingSession) {
        return TerminateReply::terminateNow;
    }
    // The alert lives in the main window, which may be hidden (a quit from the
    // status area): bring the window up before asking.
    if (m_recordingSession->isSaving()) {
        m_openMainWindow();
        Q_EMIT quitAlertRequested(QuitAlert::Saving);
        return TerminateReply::cancel;
    }
    if (m_recordingSession->isBusy()) {
        m_recordingSession->showPanel();
        m_openMainWindow();
        Q_EMIT quitAlertRequested(QuitAlert::LoseRecording);
        return TerminateReply::cancel;
    }
    return TerminateReply::terminateNow;
}

// When a recording stands in the way, this ends with the alert sent; quitting then continues in
// answerQuitAlert.
void NotificationCoordinator::requestQuit() {
    if (applicationShouldTerminate() == TerminateReply::terminateNow && m_deps.terminate) {
        m_deps.terminate();
    }
}

void NotificationCoordinator::answerQuitAlert(bool quitAnyway) {
    if (!quitAnyway) {
        return;
    }
    if (m_recordingSession) {
        // Discarded before terminating, without asking applicationShouldTerminate again, which
        // could raise the same alert once more.
        m_recordingSession->discard();
    }
    if (m_deps.terminate) {
        m_deps.terminate();
    }
}

// Returns true when the app lives on in the status area. Otherwise closing the window counts as a
// request to quit, and the answer is false even if that request is granted.
bool NotificationCoordinator::mainWindowClosing() {
    if (m_deps.keepsRunningInStatusArea && m_deps.keepsRunningInStatusArea()) {
        return true;
    }
    requestQuit();
    return false;
}

// Shares the quit decision, so a refusal also shows the alert.
bool NotificationCoordinator::sessionMayEnd() {
    return applicationShouldTerminate() == TerminateReply::terminateNow;
}

void NotificationCoordinator::applicationWillTerminate() {
    // Only a dictation is dropped here; recordings are dealt with before termination, in the quit
    // decision.
    if (m_dictationSession) {
        m_dictationSession->cancel();
    }
}
