/*
 * Holds the title and body of a note form and sends them through the home model, either as a new
 * note or as an update of an existing one. The form is filled once when it appears, and after that
 * edits stay here until a save passes them on. While a save is awaited, the saving flag blocks a
 * second save and cancelling. The outcome either asks for the form to be closed or leaves it open
 * with an error text. Whether saving is possible also depends on the home model's refreshing and
 * mutating states, so their changes are forwarded.
 */
#include "note/NoteEditorModel.h"

#include "home/HomeViewModel.h"
#include "library/Note.h"
#include "platform/async/LifetimeGuard.h"
#include "services/AnalyticsManager.h"
#include "services/L10n.h"

NoteEditorModel::NoteEditorModel(QObject *parent) : NoteEditorModel(Dependencies(), parent) {}

NoteEditorModel::NoteEditorModel(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)) {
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

NoteEditorModel::~NoteEditorModel() = default;

void NoteEditorModel::setHome(HomeViewModel *home) {
    if (m_home == home) {
        return;
    }
    if (m_home) {
        // Without this the previous home model would keep triggering updates for a form that no
        // longer uses it.
        disconnect(m_home, nullptr, this, nullptr);
    }
    m_home = home;
    if (m_home) {
        connect(m_home, &HomeViewModel::isRefreshingChanged, this, &NoteEditorModel::canSaveChanged);
        connect(m_home, &HomeViewModel::isMutatingChanged, this, &NoteEditorModel::canSaveChanged);
    }
    Q_EMIT homeChanged();
    Q_EMIT canSaveChanged();
}

void NoteEditorModel::setNote(Note *note) {
    if (m_note != note) {
        m_note = note;
        Q_EMIT noteChanged();
    }
}

QString NoteEditorModel::sheetId() const {
    return m_note ? m_note->id().toString(QUuid::WithoutBraces).toUpper() : QStringLiteral("new");
}

QString NoteEditorModel::heading() const {
    return m_note ? L10n::text(QStringLiteral("mac.home.editor.editTitle"), QStringLiteral("Edit note"))
                  : L10n::text(QStringLiteral("mac.home.newNote"), QStringLiteral("New note"));
}

void NoteEditorModel::setTitle(const QString &title) {
    if (m_title != title) {
        m_title = title;
        Q_EMIT formChanged();
        Q_EMIT canSaveChanged();
    }
}

void NoteEditorModel::setText(const QString &text) {
    if (m_text != text) {
        m_text = text;
        // The body plays no part in canSave(), so unlike a title change this leaves canSaveChanged
        // out.
        Q_EMIT formChanged();
    }
}

bool NoteEditorModel::canSave() const {
    // A title of only white space counts as empty, while an empty body is allowed.
    return !m_saving && m_home && !m_home->isRefreshing() && !m_home->isMutating() &&
           !m_title.trimmed().isEmpty();
}

QVariantMap NoteEditorModel::texts() const {
    return {
        {QStringLiteral("titlePlaceholder"), L10n::text(QStringLiteral("tasks.fieldTitle"))},
        {QStringLiteral("content"),
         L10n::text(QStringLiteral("mac.home.editor.content"), QStringLiteral("Note content"))},
        {QStringLiteral("cancel"), L10n::text(QStringLiteral("common.cancel"))},
        {QStringLiteral("save"), L10n::text(QStringLiteral("common.save"))},
    };
}

void NoteEditorModel::appeared() {
    if (m_note) {
        // Going through the setters notifies bound fields. Later changes to the note itself are
        // not copied in.
        setTitle(m_note->title());
        setText(m_note->text());
    } else {
        m_deps.screen(QStringLiteral("CreateNote"));
    }
}

void NoteEditorModel::save() {
    // performSave() checks just for a home model and a running save, so the title and busy checks
    // have to happen here.
    if (canSave()) {
        performSave();
    }
}

void NoteEditorModel::cancel() {
    if (!m_saving) {
        Q_EMIT closeRequested();
    }
}

void NoteEditorModel::setSaving(bool saving) {
    if (m_saving != saving) {
        m_saving = saving;
        Q_EMIT formChanged();
        Q_EMIT canSaveChanged();
    }
}

QCoro::Task<bool> NoteEditorModel::performSave() {
    QPointer<HomeViewModel> home = m_home;
    if (!home || m_saving) {
        co_return false;
    }
    LifetimeGuard alive(this);
    setSaving(true);
    // Copies are taken before waiting, so typing during the save changes neither what is sent nor
    // the word count. Only the title is trimmed.
    const QString title = m_title.trimmed();
    const QString text = m_text;
    const bool creating = m_note.isNull();
    QPointer<Note> note = m_note;

    // Tells the model's refusal of this save (nothing sent, no message of
    // its own) from a failure (the model's message for this save).
    bool refused = false;
    const QMetaObject::Connection refusal =
        connect(home, &HomeViewModel::refused, this, [&refused](HomeViewModel::Refusal) { refused = true; });

    bool succeeded = false;
    if (creating) {
        auto running = home->createNote(title, text);
        succeeded = co_await std::move(running);
    } else if (!note || !home->isOpen(note)) {
        // Nothing is sent for a note the home model does not report as open; it ends with the busy
        // text, like a refusal.
        refused = true;
    } else {
        auto running = home->updateNote(note, title, text);
        succeeded = co_await std::move(running);
    }
    // The slot writes to a local of this coroutine, so it must be disconnected before any return
    // below.
    QObject::disconnect(refusal);
    // The form may have been destroyed during the wait, so no member may be touched before this
    // check.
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
    // The home model can also disappear during the wait; the busy text is then used.
    const std::optional<QString> message = home ? home->actionError() : std::nullopt;
    if (refused || !message || message->isEmpty()) {
        // A pending message belongs to whatever caused it; it stays in the model.
        m_error = busy;
    } else {
        m_error = *message;
        home->clearActionError();
    }
    setSaving(false);
    Q_EMIT formChanged();
    co_return false;
}

qint64 NoteEditorModel::wordCount(const QString &text) {
    qint64 count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            // Counts a word at its first character: " a  b-c" gives 2, since the hyphen is not
            // white space.
            inWord = true;
            ++count;
        }
    }
    return count;
}
