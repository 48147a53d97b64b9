/*
 * Feeds the dictation settings page by turning session state, consent state and a capability
 * snapshot into translated texts, picker indices and rows that QML reads. Session and consent
 * signals lead to rebuild(), which refreshes the stored consent flag and emits the one changed()
 * signal behind the properties that can vary. Choices made in the pickers go to the session, and
 * the page hears of the result through the session's signals, not from the setters. The capability
 * snapshot has no signal of its own and is replaced when the user asks to check again. Reviewing
 * consent starts a cancellable coroutine that waits briefly and then presents the alert.
 */
#include "dictation_ui/DictationSettingsViewModel.h"

#include "dictation/DictationSession.h"
#include "dictation/DictationShortcut.h"
#include "dictation/DictationStyle.h"
#include "platform/async/Sleeper.h"
#include "services/L10n.h"
#include "services/PrivacyConsentManager.h"

namespace {

QString settingsText(const char *key, const char *english) {
    return L10n::text(key, english);
}

// Callers can pass the help text whatever the state, because `detail` is blanked when the
// capability is ready. `line` repeats title and status joined by an em dash, in English for
// instance "X11 session — Available", so code that changes either of them later must compose
// `line` again.
QVariantMap capabilityRow(const QString &objectName, const QString &title, const QString &detail, bool ready) {
    const QString status = ready ? settingsText("mac.dictation.settings.capability.ready", "Available")
                                 : settingsText("mac.dictation.settings.capability.missing", "Not available");
    return {
        {QStringLiteral("line"), title + QStringLiteral(" \u2014 ") + status},
        {QStringLiteral("objectName"), objectName},
        {QStringLiteral("title"), title},
        {QStringLiteral("detail"), ready ? QString() : detail},
        {QStringLiteral("ready"), ready},
        {QStringLiteral("status"), status},
        {QStringLiteral("symbol"),
         ready ? QStringLiteral("checkmark.circle") : QStringLiteral("exclamationmark.triangle")},
    };
}

} // namespace

// The session is held through a QPointer and may go away before this object, so the methods that
// call into it test the pointer first. The consent manager and the sleeper are plain pointers used
// without a check, so whoever passes them in must keep them alive as long as this object.
DictationSettingsViewModel::DictationSettingsViewModel(DictationSession &session,
                                                       DictationSettingsDependencies deps, QObject *parent)
    : QObject(parent), m_session(&session), m_deps(std::move(deps)) {
    // The defaults have to be filled in before the first reads and connections below, which use
    // m_deps without testing for null or an empty function.
    if (!m_deps.consent) {
        m_deps.consent = &PrivacyConsentManager::shared();
    }
    if (!m_deps.sleeper) {
        m_deps.sleeper = &SystemSleeper::shared();
    }
    if (!m_deps.capabilities) {
        m_deps.capabilities = &DictationCapabilities::read;
    }
    // Takes the first snapshot. rebuild() does not read the capabilities again, so after this they
    // change in checkAgain().
    m_capabilities = m_deps.capabilities();
    // The braced list compiles because these signals have the same member-pointer type; a signal
    // with other parameters needs a connect of its own. One slot serves them all, since changed()
    // makes QML read each bound property again anyway.
    for (auto signal : {&DictationSession::settingsChanged, &DictationSession::shortcutReadyChanged,
                        &DictationSession::lastInsertionMessageChanged, &DictationSession::accountChanged}) {
        connect(&session, signal, this, &DictationSettingsViewModel::rebuild);
    }
    // consentShown depends on the alert's visibility. Going through rebuild() also asks
    // needsConsent() again, so an answer given in the alert can update the review button.
    connect(m_deps.consent, &PrivacyConsentManager::showPrivacyAlertChanged, this,
            &DictationSettingsViewModel::rebuild);
    // Set directly instead of through rebuild(): nobody can be connected to changed() while the
    // object is still being constructed.
    m_consentNeeded = m_deps.consent->needsConsent();
}

DictationSettingsViewModel::~DictationSettingsViewModel() {
    // Ends a consent delay that is still running. The coroutine holds its own copy of the token
    // and looks at it after the wait, so closing the page within the delay leaves no alert to pop
    // up later.
    m_consentCancel.cancel();
}

// The flag must be refreshed before the signal goes out, because QML reads consentButtonVisible in
// response and that getter returns the stored value.
void DictationSettingsViewModel::rebuild() {
    m_consentNeeded = m_deps.consent->needsConsent();
    Q_EMIT changed();
}

// The property is CONSTANT, so changed() does not make QML read the map again. The keys are looked
// up by name at run time: a key renamed here gives its readers undefined, not a build error.
QVariantMap DictationSettingsViewModel::texts() const {
    return {
        {QStringLiteral("dictationSection"), settingsText("mac.dictation.title", "Dictation")},
        {QStringLiteral("enable"), settingsText("mac.dictation.settings.enable", "Enable dictation")},
        {QStringLiteral("style"), settingsText("mac.dictation.settings.style", "Dictation style")},
        {QStringLiteral("styleInfo"),
         settingsText("mac.dictation.settings.styleInfo",
              "Notch shows dictation at the top centre of your main screen when you dictate there, and the pill "
              "on other screens. Pill always uses the floating pill.")},
        {QStringLiteral("showIdlePill"), settingsText("mac.dictation.settings.showIdlePill", "Show pill when idle")},
        {QStringLiteral("doubleTapFn"),
         settingsText("mac.dictation.settings.doubleTapFn", "Double-tap Right Ctrl to show or hide pill")},
        {QStringLiteral("doubleTapFnInfo"),
         settingsText("mac.dictation.settings.doubleTapFnInfo",
              "Two quick Right Ctrl taps toggle idle visibility, even when Right Alt is your recording shortcut. "
              "Requires dictation to be enabled. Recording and processing remain visible.")},
        {QStringLiteral("idlePillInfo"),
         settingsText("mac.dictation.settings.idlePillInfo",
              "The pill always appears while recording or processing. Hiding it while idle keeps the shortcut "
              "active.")},
        {QStringLiteral("sounds"), settingsText("mac.dictation.settings.sounds", "Play start and stop sounds")},
        {QStringLiteral("holdToDictate"), settingsText("mac.dictation.settings.holdToDictate", "Hold to dictate")},
        {QStringLiteral("shortcutInfo"),
         settingsText("mac.dictation.settings.shortcutInfo",
              "Release to finish. Escape cancels. Maximum recording length: 2 minutes.")},
        {QStringLiteral("permissionsSection"),
         settingsText("mac.dictation.settings.permissionsSection", "Permissions & insertion")},
        {QStringLiteral("setUpAccess"),
         settingsText("mac.dictation.settings.setUpAccess", "Set Up Microphone & Keyboard Access")},
        {QStringLiteral("linuxHelp"),
         settingsText("mac.dictation.settings.linuxHelp",
              "Dictation needs an X11 session: it hears the hold key and pastes your words through the X input "
              "extensions, and finds the field you type in through the desktop’s accessibility service.")},
        {QStringLiteral("checkAgain"), settingsText("mac.dictation.settings.checkAgain", "Check again")},
        {QStringLiteral("permissionsInfo"),
         settingsText("mac.dictation.settings.permissionsInfo",
              "Allow the microphone when asked. The accessibility service lets Corvane insert text into the "
              "focused field. If access changes, return here to reconnect.")},
        {QStringLiteral("lastInsertion"), settingsText("mac.dictation.settings.lastInsertion", "Last insertion")},
        {QStringLiteral("insertionInfo"),
         settingsText("mac.dictation.settings.insertionInfo",
              "Completed dictations are pasted into the original app, then your previous clipboard is restored. "
              "If the destination changes, the text stays on the clipboard for Ctrl+V. Transcripts are kept out "
              "of clipboard history apps. Corvane never sends the message for you.")},
        {QStringLiteral("transcriptionSection"),
         settingsText("mac.dictation.settings.transcriptionSection", "Transcription")},
        {QStringLiteral("smartFormatting"), settingsText("mac.dictation.settings.smartFormatting", "Smart Formatting")},
        {QStringLiteral("smartFormattingInfo"),
         settingsText("mac.dictation.settings.smartFormattingInfo", "Clean up the transcript with AI before inserting it.")},
        {QStringLiteral("languageHint"), settingsText("mac.dictation.settings.languageHint", "Language hint (optional)")},
        {QStringLiteral("languageHintPrompt"),
         settingsText("mac.dictation.settings.languageHintPrompt", "Automatic \u00B7 e.g. en or hi-IN")},
        {QStringLiteral("languageInfo"),
         settingsText("mac.dictation.settings.languageInfo",
              "Leave blank for automatic detection. Audio is uploaded to Corvane for transcription and saved to "
              "your account. Your dictation history syncs with your Corvane account.")},
        {QStringLiteral("reviewConsent"),
         settingsText("mac.dictation.settings.reviewConsent", "Review AI Processing Consent")},
        {QStringLiteral("consentTitle"), settingsText("mac.recording.consent.title", "AI processing")},
        {QStringLiteral("consentMessage"),
         settingsText("mac.recording.consent.message",
              "Your audio and note content will be sent to our services for transcription and AI processing.")},
        {QStringLiteral("cancel"), L10n::text(QStringLiteral("common.cancel"))},
        {QStringLiteral("continue"), L10n::text(QStringLiteral("landing.continue"))},
    };
}

// The order is tied to styleIndex() and setStyleIndex(): position 0 is notch and position 1 is
// pill. Reordering one without the others would store the wrong style.
QStringList DictationSettingsViewModel::styleTitles() const {
    return {DictationStyles::title(DictationStyle::notch), DictationStyles::title(DictationStyle::pill)};
}

// Positions follow shortcutIndex() and setShortcutIndex(): 0 is Fn, 1 is RightOption.
QStringList DictationSettingsViewModel::shortcutTitles() const {
    return {DictationShortcut::title(DictationShortcut::Key::Fn),
            DictationShortcut::title(DictationShortcut::Key::RightOption)};
}

// Whatever is not pill reads as 0, and so does a session that is gone, so the picker gets a valid
// position in each case.
int DictationSettingsViewModel::styleIndex() const {
    return m_session && m_session->style() == DictationStyle::pill ? 1 : 0;
}

// An index other than 0 or 1 is dropped, such as the -1 a combo box holds with nothing selected.
// An index already in effect is dropped too, so a binding that writes back what it has just read
// does not reach the session. With notch in effect, 0 and 2 do nothing and 1 stores pill.
void DictationSettingsViewModel::setStyleIndex(int index) {
    if (m_session && (index == 0 || index == 1) && index != styleIndex()) {
        m_session->setStyle(index == 1 ? DictationStyle::pill : DictationStyle::notch);
    }
}

int DictationSettingsViewModel::shortcutIndex() const {
    return m_session && m_session->shortcutKey() == DictationShortcut::Key::RightOption ? 1 : 0;
}

// Has the same guards as setStyleIndex(). Here too nothing is emitted; the new index shows once
// the session signals a change.
void DictationSettingsViewModel::setShortcutIndex(int index) {
    if (m_session && (index == 0 || index == 1) && index != shortcutIndex()) {
        m_session->setShortcutKey(index == 1 ? DictationShortcut::Key::RightOption
                                             : DictationShortcut::Key::Fn);
    }
}

// A user ID in the session counts as signed in, and a session that is gone counts as signed out.
// setUpAccess() relies on this covering the null check as well.
bool DictationSettingsViewModel::accountControlsEnabled() const {
    return m_session && m_session->userID().has_value();
}

// A session that is gone gives the same text as a shortcut that is not ready.
QString DictationSettingsViewModel::shortcutStatus() const {
    return m_session && m_session->shortcutReady()
               ? settingsText("mac.dictation.settings.shortcutReady", "Global shortcut ready")
               : settingsText("mac.dictation.settings.shortcutNeedsSetup", "Shortcut needs setup or dictation is disabled");
}

// Tests the same condition as shortcutStatus(); keep the two in step, or the symbol will
// contradict the text beside it.
QString DictationSettingsViewModel::shortcutStatusSymbol() const {
    return m_session && m_session->shortcutReady() ? QStringLiteral("checkmark.circle") : QStringLiteral("keyboard");
}

QString DictationSettingsViewModel::lastInsertion() const {
    return m_session ? m_session->lastInsertionMessage() : QString();
}

// Asks the manager at each read and keeps no copy, so the value is current whenever changed()
// makes QML read it.
bool DictationSettingsViewModel::consentShown() const {
    return m_deps.consent->showPrivacyAlert();
}

// Works from the stored snapshot and probes nothing itself, so QML can read it often at little
// cost.
QVariantList DictationSettingsViewModel::capabilityRows() const {
    QVariantMap session = capabilityRow(
        QStringLiteral("capabilityX11"), settingsText("mac.dictation.settings.capability.x11", "X11 session"),
        settingsText("mac.dictation.settings.capability.x11Help",
                     "Sign in with an X11 (Xorg) session. Wayland sessions keep the keys and fields of other "
                     "apps out of reach."),
        m_capabilities.x11Session);
    // The row begins as an ordinary ready row and four of its entries are then overwritten.
    // `ready` and the symbol stay as they are, while `detail`, blank on other ready rows, is
    // filled to explain the limits. If x11Session is false, x11AppsOnly is ignored and the plain
    // "Not available" row stands.
    if (m_capabilities.x11Session && m_capabilities.x11AppsOnly) {
        // XWayland in a Wayland session: what is within reach, and what is not.
        const QString title =
            settingsText("mac.dictation.settings.capability.xwayland", "Wayland session with XWayland");
        const QString status = settingsText("mac.dictation.settings.capability.x11AppsOnly", "X11 apps only");
        session.insert(QStringLiteral("title"), title);
        session.insert(QStringLiteral("status"), status);
        // capabilityRow() composed `line` from the earlier title and status, so without this the
        // row would still announce a full X11 session.
        session.insert(QStringLiteral("line"), title + QStringLiteral(" \u2014 ") + status);
        session.insert(
            QStringLiteral("detail"),
            settingsText(
                "mac.dictation.settings.capability.xwaylandHelp",
                "The hold key and the pasted text reach apps that run under XWayland (X11 apps). Native "
                "Wayland apps get neither: sign in with an X11 (Xorg) session to dictate into them."));
    }
    return {
        session,
        // Without an X server there is nothing to ask of its extensions.
        capabilityRow(QStringLiteral("capabilityInput"),
                      settingsText("mac.dictation.settings.capability.input", "Keyboard input service"),
                      m_capabilities.x11Session
                          ? settingsText("mac.dictation.settings.capability.inputHelp",
                                         "The X server must offer the XInput and XTEST extensions.")
                          : QString(),
                      m_capabilities.inputService),
        capabilityRow(
            QStringLiteral("capabilityAccessibility"),
            settingsText("mac.dictation.settings.capability.accessibility", "Accessibility service"),
            settingsText(
                "mac.dictation.settings.capability.accessibilityHelp",
                "Turn on the desktop’s assistive technologies (AT-SPI) in its accessibility settings, "
                "then sign in again."),
            m_capabilities.accessibilityService),
    };
}

// The account rule is applied here as well as in the property QML binds to, so a call made while
// signed out requests nothing.
void DictationSettingsViewModel::setUpAccess() {
    if (accountControlsEnabled()) {
        m_session->requestPermissions();
    }
}

// A capability change has no signal, so rebuild() is called outright and does not count on
// refreshShortcut() to emit one. The new snapshot has to be in place first, since changed() makes
// QML read capabilityRows again.
void DictationSettingsViewModel::checkAgain() {
    m_capabilities = m_deps.capabilities();
    if (m_session) {
        m_session->refreshShortcut();
    }
    rebuild();
}

void DictationSettingsViewModel::reviewConsent() {
    PrivacyConsentManager &consent = *m_deps.consent;
    // Asks the manager afresh, because m_consentNeeded is as old as the last rebuild.
    if (!consent.needsConsent()) {
        return;
    }
    // The action is empty because a review opened from this page has nothing to carry on with
    // after acceptance.
    consent.setPendingAction([] {
    });
    // Asking again during the wait starts the wait over: with the 300 ms delay, calls at 0 and 200
    // ms lead to one alert at about 500 ms. The old coroutine keeps the cancelled token, so the
    // new one needs a token of its own.
    m_consentCancel.cancel();
    m_consentCancel = CancelToken();
    m_consentTask.emplace(presentConsentLater(m_consentCancel));
}

// A QCoro task runs at once up to its first suspension, so m_deps is read while the view model
// still exists. After the wait just the local pointer and the token copy are used; both live in
// the coroutine frame and do not depend on this object.
QCoro::Task<void> DictationSettingsViewModel::presentConsentLater(CancelToken cancel) {
    QPointer<PrivacyConsentManager> consent(m_deps.consent);
    auto waiting = m_deps.sleeper->sleep(kConsentDelay, cancel);
    try {
        co_await std::move(waiting);
    } catch (const std::exception &) {
        // A wait that ends in an exception ends the review quietly: no alert, and no error for the
        // page.
        co_return;
    }
    // Needed even after a normal wake-up, since the token may have been cancelled or the manager
    // destroyed by the time the coroutine resumes.
    if (cancel.isCancelled() || !consent) {
        co_return;
    }
    consent->presentPrivacyAlert();
}

// No changed() is emitted here; the page follows through the manager's showPrivacyAlertChanged
// signal.
void DictationSettingsViewModel::acceptConsent() {
    m_deps.consent->accept();
}

void DictationSettingsViewModel::dismissConsent() {
    m_deps.consent->dismiss();
}
