/*
 * Turns the state and counters of a SyncViewModel into the texts, symbols, colours and button
 * action of the sync screen. Values are worked out anew on each call, mostly from state(), and
 * changed() tells the screen to read them again. appeared() and disappeared() track whether the
 * screen is visible, which decides whether an expired session asks for sign-in by itself. Button
 * presses come in through triggerAction() and leave as signals or as a new start() of the model.
 */
#include "sync/SyncScreenModel.h"

#include "services/L10n.h"

#include <QLocale>

using State = SyncViewModel::State;

SyncScreenModel::SyncScreenModel(QObject *parent) : QObject(parent) {}

void SyncScreenModel::setViewModel(SyncViewModel *viewModel) {
    // Setting the same model again must not connect its signals twice, nor announce a change.
    if (m_viewModel == viewModel) {
        return;
    }
    if (m_viewModel) {
        // Removes every connection from the old model to this object, so its late signals no
        // longer refresh the screen.
        disconnect(m_viewModel, nullptr, this, nullptr);
    }
    m_viewModel = viewModel;
    if (viewModel) {
        // These signals only mean that something shown may differ, so they are passed straight on
        // as changed().
        for (const auto signal :
             {&SyncViewModel::savedCountChanged, &SyncViewModel::totalCountChanged,
              &SyncViewModel::syncingConversationsChanged, &SyncViewModel::progressChanged}) {
            connect(viewModel, signal, this, &SyncScreenModel::changed);
        }
        // Kept out of the loop because onStateChanged() emits changed() itself and also watches
        // for an expired session.
        connect(viewModel, &SyncViewModel::stateChanged, this, &SyncScreenModel::onStateChanged);
        // Starts the comparison from the new model's state, so the old model's last state is not
        // mistaken for a transition.
        m_lastState = viewModel->state();
    }
    Q_EMIT viewModelChanged();
    Q_EMIT changed();
}

void SyncScreenModel::setDark(bool dark) {
    if (m_dark == dark) {
        return;
    }
    m_dark = dark;
    Q_EMIT changed();
}

// Having no model reads as Idle, so the screen shows its syncing look until one is set.
State SyncScreenModel::state() const {
    return m_viewModel ? m_viewModel->state() : State::Idle;
}

void SyncScreenModel::appeared() {
    // Set before start(), so a state change raised during that call already counts as seen on
    // screen.
    m_shown = true;
    m_lastState = state();
    // Only an idle model is started: showing the screen again neither restarts a running sync nor
    // retries a failed one.
    if (m_viewModel && m_lastState == State::Idle) {
        m_viewModel->start();
    }
}

void SyncScreenModel::disappeared() {
    m_shown = false;
}

void SyncScreenModel::onStateChanged() {
    const State now = state();
    const bool changedState = now != m_lastState;
    // Updated before any signal goes out, so a handler that causes another state change is
    // compared with the right state. It is kept up to date while the screen is hidden, too.
    m_lastState = now;
    Q_EMIT changed();
    // Asks once per transition and only while shown. An expiry that happened out of sight leaves
    // the request to the SignInAgain button.
    if (m_shown && changedState && now == State::SessionExpired) {
        Q_EMIT signInRequested();
    }
}

// Decides through action(), the same mapping actionText() uses, so the button does what its label
// says.
void SyncScreenModel::triggerAction() {
    switch (action()) {
    case Action::Hint:
        break;
    case Action::OpenNotes:
        Q_EMIT completeRequested();
        break;
    case Action::SignInAgain:
        Q_EMIT signInRequested();
        break;
    case Action::TryAgain:
        if (m_viewModel) {
            m_viewModel->start();
        }
        break;
    }
}

bool SyncScreenModel::isSyncing() const {
    // Idle counts as syncing, which spares the screen a separate look for the moment before the
    // model starts.
    return state() == State::Idle || state() == State::Loading;
}

bool SyncScreenModel::isSuccess() const {
    return state() == State::Success;
}

QString SyncScreenModel::statusSymbol() const {
    switch (state()) {
    case State::Success:
        return QStringLiteral("checkmark");
    case State::SessionExpired:
        return QStringLiteral("person.crop.circle.badge.exclamationmark");
    case State::Failed:
        return QStringLiteral("wifi.exclamationmark");
    // The remaining states are listed instead of using a default label, so a compiler that checks
    // enum switches can point out a new state.
    case State::Idle:
    case State::Loading:
        break;
    }
    return QStringLiteral("arrow.down.document");
}

QString SyncScreenModel::title() const {
    switch (state()) {
    case State::Success:
        return L10n::text(QStringLiteral("mac.sync.title.success"),
                          QStringLiteral("Right where you left off."));
    case State::SessionExpired:
        return L10n::text(QStringLiteral("mac.sync.title.sessionExpired"),
                          QStringLiteral("Let\u2019s reconnect your account"));
    case State::Failed:
        return L10n::text(QStringLiteral("mac.sync.title.failed"),
                          QStringLiteral("Your sync was interrupted"));
    case State::Idle:
    case State::Loading:
        break;
    }
    return L10n::text(QStringLiteral("mac.sync.title.syncing"), QStringLiteral("Bringing your notes over"));
}

QString SyncScreenModel::detail() const {
    switch (state()) {
    case State::Success:
        return L10n::text(QStringLiteral("mac.sync.description.success"),
                          QStringLiteral("Your library is ready. Make yourself at home."));
    case State::SessionExpired:
        return L10n::text(
            QStringLiteral("mac.sync.description.sessionExpired"),
            QStringLiteral("Your session has expired. Sign in again to finish setting up your library."));
    case State::Failed:
        // The one description that comes from the model, since the reason differs from failure to
        // failure.
        return m_viewModel ? m_viewModel->failureMessage() : QString();
    case State::Idle:
    case State::Loading:
        break;
    }
    return L10n::text(
        QStringLiteral("mac.sync.description.syncing"),
        QStringLiteral("We\u2019re adding your existing notes to this computer. This may take a moment."));
}

// The line depends first on whether the total is known, then on the state. With 40 of 120 notes
// saved it reads "40 of 120 notes saved", and after success just the saved count.
QString SyncScreenModel::progressLine() const {
    const auto total = m_viewModel ? m_viewModel->totalCount() : std::nullopt;
    if (!total) {
        return isSyncing()
                   ? L10n::text(QStringLiteral("mac.sync.checkingLibrary"),
                                QStringLiteral("Checking your library\u2026"))
                   : L10n::text(QStringLiteral("mac.sync.waiting"), QStringLiteral("Waiting to continue"));
    }
    // A known total implies a model, so the pointer needs no further test here.
    const qint64 saved = m_viewModel->savedCount();
    if (isSuccess()) {
        // Singular and plural have separate keys; 0 takes the plural one.
        return saved == 1 ? L10n::formatText(L10n::text(QStringLiteral("mac.sync.savedCount.one"),
                                                        QStringLiteral("%d note saved")),
                                             {saved})
                          : L10n::formatText(L10n::text(QStringLiteral("mac.sync.savedCount.other"),
                                                        QStringLiteral("%d notes saved")),
                                             {saved});
    }
    // The numbered placeholders let a translation name the total first; the values stay in the
    // order saved, total.
    return L10n::formatText(
        L10n::text(QStringLiteral("mac.sync.progressCount"), QStringLiteral("%1$d of %2$d notes saved")),
        {saved, *total});
}

QString SyncScreenModel::percentText() const {
    // No percentage is given until there is a total to measure against.
    if (!m_viewModel || !m_viewModel->hasTotalCount()) {
        return QString();
    }
    const QLocale locale = L10n::displayLocale();
    // progress() is a fraction: 0.426 becomes 42.6 and is rounded to 43. Digits and percent sign
    // both come from the display locale.
    return locale.toString(qRound64(m_viewModel->progress() * 100.0)) + locale.percent();
}

bool SyncScreenModel::indeterminate() const {
    // Both conditions are needed: a sync that stopped before its total was known gets a still bar
    // at progressValue(), not a moving one.
    return (!m_viewModel || !m_viewModel->hasTotalCount()) && isSyncing();
}

double SyncScreenModel::progressValue() const {
    return m_viewModel ? m_viewModel->progress() : 0.0;
}

QString SyncScreenModel::progressAccessibleName() const {
    // Follows indeterminate(), so the spoken name matches the kind of bar on screen.
    return indeterminate() ? L10n::text(QStringLiteral("mac.sync.checkingLibrary.accessibility"),
                                        QStringLiteral("Checking your library"))
                           : L10n::text(QStringLiteral("mac.sync.notesSaved.accessibility"),
                                        QStringLiteral("Notes saved on this computer"));
}

QString SyncScreenModel::accountText() const {
    // Only an expired session changes the account line; a failed sync still reads as connected.
    // accountSymbol() makes the same test so that text and symbol agree.
    return state() == State::SessionExpired
               ? L10n::text(QStringLiteral("mac.sync.signInRequired"), QStringLiteral("Sign-in required"))
               : L10n::text(QStringLiteral("mac.sync.connected"),
                            QStringLiteral("Connected to your account"));
}

QString SyncScreenModel::accountSymbol() const {
    return state() == State::SessionExpired ? QStringLiteral("person.crop.circle")
                                            : QStringLiteral("checkmark.circle.fill");
}

QString SyncScreenModel::stageText() const {
    if (isSuccess()) {
        return L10n::text(QStringLiteral("mac.sync.stage.ready"), QStringLiteral("Your notes are ready"));
    }
    if (isSyncing()) {
        // The conversation list has its own wording, chosen by the model's flag, within the same
        // Loading or Idle look.
        return m_viewModel && m_viewModel->syncingConversations()
                   ? L10n::text(QStringLiteral("mac.sync.stage.conversations"),
                                QStringLiteral("Finishing your Ask AI conversation list\u2026"))
                   : L10n::text(QStringLiteral("mac.sync.stage.saving"),
                                QStringLiteral("Saving your notes on this computer"));
    }
    // Left for Failed and SessionExpired, the two states that wait for the user.
    return L10n::text(QStringLiteral("mac.sync.stage.paused"),
                      QStringLiteral("Ready to continue when you are"));
}

QString SyncScreenModel::stageSymbol() const {
    return isSuccess() ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("arrow.down.circle");
}

bool SyncScreenModel::stageIsPrimary() const {
    // False exactly when stageText() gives the paused wording.
    return isSyncing() || isSuccess();
}

// The single place that ties a state to a button; the label, the identifier and triggerAction()
// all read it, so a new action has to be added to each of them.
SyncScreenModel::Action SyncScreenModel::action() const {
    switch (state()) {
    case State::Success:
        return Action::OpenNotes;
    case State::SessionExpired:
        return Action::SignInAgain;
    case State::Failed:
        return Action::TryAgain;
    case State::Idle:
    case State::Loading:
        break;
    }
    return Action::Hint;
}

QString SyncScreenModel::actionText() const {
    switch (action()) {
    case Action::OpenNotes:
        return L10n::text(QStringLiteral("mac.sync.openNotes"), QStringLiteral("Open my notes"));
    case Action::SignInAgain:
        return L10n::text(QStringLiteral("mac.sync.signInAgain"), QStringLiteral("Sign in again"));
    case Action::TryAgain:
        return L10n::text(QStringLiteral("mac.sync.tryAgain"), QStringLiteral("Try again"));
    case Action::Hint:
        break;
    }
    // Hint is a line of advice, not a button, and triggerAction() does nothing for it.
    return L10n::text(QStringLiteral("mac.sync.minimizeHint"),
                      QStringLiteral("You can minimize this window while we finish."));
}

// Fixed names that are not translated and differ from the text keys: OpenNotes is
// "mac.sync.complete" here but "mac.sync.openNotes" in actionText(). The other two actions have
// none and give an empty string.
QString SyncScreenModel::actionIdentifier() const {
    switch (action()) {
    case Action::OpenNotes:
        return QStringLiteral("mac.sync.complete");
    case Action::TryAgain:
        return QStringLiteral("mac.sync.retry");
    case Action::SignInAgain:
    case Action::Hint:
        break;
    }
    return QString();
}

QString SyncScreenModel::cloudSymbol() const {
    return isSuccess() ? QStringLiteral("checkmark.icloud") : QStringLiteral("icloud");
}

QString SyncScreenModel::cardSymbol() const {
    return isSuccess() ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("text.alignleft");
}

double SyncScreenModel::backCardRotation() const {
    // The back card is tilted until success and then lies straight.
    return isSuccess() ? 0.0 : -7.0;
}

QColor SyncScreenModel::backgroundColor() const {
    // Depends on m_dark alone; setDark() emits changed(), which makes the screen read the colours
    // again.
    return m_dark ? QColor::fromRgbF(0.055f, 0.065f, 0.085f) : QColor::fromRgbF(0.965f, 0.972f, 0.985f);
}

QColor SyncScreenModel::cardFill() const {
    return m_dark ? QColor::fromRgbF(0.105f, 0.12f, 0.15f) : QColor(Qt::white);
}

// This and the texts below do not depend on the sync state.
QString SyncScreenModel::eyebrow() const {
    return L10n::text(QStringLiteral("mac.sync.eyebrow"), QStringLiteral("MAKE ROOM FOR YOUR IDEAS"));
}

QString SyncScreenModel::headline() const {
    return L10n::text(QStringLiteral("mac.sync.headline"),
                      QStringLiteral("Your ideas.\nNow on your computer."));
}

QString SyncScreenModel::subtitle() const {
    return L10n::text(
        QStringLiteral("mac.sync.subtitle"),
        QStringLiteral("Pick up where you left off, with your notes together in one familiar place."));
}

QString SyncScreenModel::tagline() const {
    return L10n::text(QStringLiteral("mac.sync.tagline"),
                      QStringLiteral("A little setup. More room to think."));
}
