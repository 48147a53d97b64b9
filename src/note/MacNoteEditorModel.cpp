/*
 * Holds the form for creating a note or editing an existing one, and saves it through the home
 * model. Whether a note is set decides the mode: appeared() fills the form from it, or reports the
 * creation screen when there is none. save() checks canSave() and starts performSave(), a
 * coroutine that waits for the home model and ends either by asking for the sheet to close or by
 * leaving an error text in the form. The saving flag spans that wait and blocks both a second save
 * and cancelling.
 */
#include "note/MacNoteEditorModel.h"

#include "app/services/AnalyticsManager.h"
#include "app/services/L10n.h"
#include "home/MacHomeViewModel.h"
#include "library/Note.h"
#include "platform/async/LifetimeGuard.h"

MacNoteEditorModel::MacNoteEditorModel(QObject *parent) : MacNoteEditorModel(Dependencies(), parent) {}

MacNoteEditorModel::MacNoteEditorModel(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)) {
    // Only callbacks left empty get the shared analytics manager; supplied ones stay, so events
    // can be caught without it.
    if (!m_deps.track) {
        m_deps.track = [](const AnalyticsEvent &event) {
            AnalyticsManager::shared().track(event);
        };
    }
    if (!m_deps.screen) {
        m_deps.screen = [](const QString &name) {
            AnalyticsManager::shared().screen(name);
        };
    }
}

MacNoteEditorModel::~MacNoteEditorModel() = default;

void MacNoteEditorModel::setHome(MacHomeViewModel *home) {
    if (m_home == home) {
        return;
    }
    if (m_home) {
        disconnect(m_home, nullptr, this, nullptr);
    }
    m_home = home;
    if (m_home) {
        // canSave() depends on both states of the home model, so a change in either has to make
        // listeners ask again.
        connect(m_home, &MacHomeViewModel::isRefreshingChanged, this, &MacNoteEditorModel::canSaveChanged);
        connect(m_home, &MacHomeViewModel::isMutatingChanged, this, &MacNoteEditorModel::canSaveChanged);
    }
    Q_EMIT homeChanged();
    Q_EMIT canSaveChanged();
}

// Switches the mode only. The title and text stay as they are until appeared() copies them from
// the note.
void MacNoteEditorModel::setNote(Note *note) {
    if (m_note != note) {
        m_note = note;
        Q_EMIT noteChanged();
    }
}

QString MacNoteEditorModel::sheetId() const {
    return m_note ? m_note->id().toString(QUuid::WithoutBraces).toUpper() : QStringLiteral("new");
}

QString MacNoteEditorModel::heading() const {
    return m_note ? L10n::text(QStringLiteral("mac.home.editor.editTitle"), QStringLiteral("Edit note"))
                  : L10n::text(QStringLiteral("mac.home.newNote"), QStringLiteral("New note"));
}

void MacNoteEditorModel::setTitle(const QString &title) {
    if (m_title != title) {
        m_title = title;
        Q_EMIT formChanged();
        // Only the title matters to canSave(), which is why setText() doesn't send this signal.
        Q_EMIT canSaveChanged();
    }
}

void MacNoteEditorModel::setText(const QString &text) {
    if (m_text != text) {
        m_text = text;
        Q_EMIT formChanged();
    }
}

// A title of nothing but spaces counts as empty, in line with performSave(), which sends the
// trimmed title.
bool MacNoteEditorModel::canSave() const {
    return !m_saving && m_home && !m_home->isRefreshing() && !m_home->isMutating() &&
           !m_title.trimmed().isEmpty();
}

QVariantMap MacNoteEditorModel::texts() const {
    return {
        {QStringLiteral("titlePlaceholder"), L10n::text(QStringLiteral("tasks.fieldTitle"))},
        {QStringLiteral("content"),
         L10n::text(QStringLiteral("mac.home.editor.content"), QStringLiteral("Note content"))},
        {QStringLiteral("cancel"), L10n::text(QStringLiteral("common.cancel"))},
        {QStringLiteral("save"), L10n::text(QStringLiteral("common.save"))},
    };
}

void MacNoteEditorModel::appeared() {
    if (m_note) {
        setTitle(m_note->title());
        setText(m_note->text());
    } else {
        m_deps.screen(QStringLiteral("CreateNote"));
    }
}

void MacNoteEditorModel::save() {
    if (canSave()) {
        performSave();
    }
}

void MacNoteEditorModel::cancel() {
    if (!m_saving) {
        Q_EMIT closeRequested();
    }
}

void MacNoteEditorModel::setSaving(bool saving) {
    if (m_saving != saving) {
        m_saving = saving;
        Q_EMIT formChanged();
        Q_EMIT canSaveChanged();
    }
}

// Returns true only if the home model saved the note. It can be called without save(), so it
// checks for a running save itself, but not for an empty title.
QCoro::Task<bool> MacNoteEditorModel::performSave() {
    QPointer<MacHomeViewModel> home = m_home;
    if (!home || m_saving) {
        co_return false;
    }
    LifetimeGuard alive(this);
    setSaving(true);
    // These copies fix what is sent, and how it is finished, before the wait. Edits made or a note
    // set meanwhile don't affect this save.
    const QString title = m_title.trimmed();
    const QString text = m_text;
    const bool creating = m_note.isNull();
    QPointer<Note> note = m_note;

    // Tells the model's refusal of this save (nothing sent, no message of
    // its own) from a failure (the model's message for this save).
    bool refused = false;
    const QMetaObject::Connection refusal = connect(
        home, &MacHomeViewModel::refused, this, [&refused](MacHomeViewModel::Refusal) { refused = true; });

    bool succeeded = false;
    if (creating) {
        auto running = home->createNote(title, text);
        succeeded = co_await std::move(running);
    } else if (!note || !home->isOpen(note)) {
        refused = true;
    } else {
        auto running = home->updateNote(note, title, text);
        succeeded = co_await std::move(running);
    }
    // The handler writes to a local of this coroutine, so it must be gone before the coroutine
    // ends, on every path.
    QObject::disconnect(refusal);
    // The editor may have been destroyed during the wait; from here on its members may be touched
    // only if it still exists.
    if (!alive) {
        co_return false;
    }
    if (succeeded) {
        if (creating) {
            m_deps.track(AnalyticsEvent::manualNoteCreated(false, wordCount(text)));
        }
        setSaving(false);
        Q_EMIT closeRequested();
        co_return true;
    }
    const QString busy =
        L10n::text(QStringLiteral("mac.home.editor.busy"),
                   QStringLiteral("Wait for the current operation to finish, then try again."));
    // The home model may be gone by now too. Then there is no message, and the busy text is shown.
    const std::optional<QString> message = home ? home->actionError() : std::nullopt;
    if (refused || !message || message->isEmpty()) {
        // A pending message belongs to whatever caused it; it stays in the model.
        m_error = busy;
    } else {
        // The message moves into the form, so it is cleared in the home model and isn't left
        // pending there.
        m_error = *message;
        home->clearActionError();
    }
    setSaving(false);
    Q_EMIT formChanged();
    co_return false;
}

// Counts runs of characters between white space, so "one  two" gives 2, and a dash standing alone
// counts as a word. Empty or blank text gives 0.
qint64 MacNoteEditorModel::wordCount(const QString &text) {
    qint64 count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++count;
        }
    }
    return count;
}
