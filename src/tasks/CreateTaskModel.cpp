/*
 * Lists the notes that can take a task and creates the task on the chosen one. reload() collects
 * the eligible notes, newest first; the search narrows them to the visible rows; the choice is
 * kept apart from both, as a note id. continueToEditor() opens an editor whose save comes back to
 * createOnChosenNote(), which checks the note again and creates the task through the home model's
 * performMutation(). A successful save asks for the dialog to close.
 */
#include "tasks/CreateTaskModel.h"

#include "home/HomeViewModel.h"
#include "home/UsableServerID.h"
#include "library/Note.h"
#include "library/NoteLibraryQuery.h"
#include "platform/core/AppError.h"
#include "platform/core/ShownText.h"
#include "services/L10n.h"
#include "tasks/LocalizedSearch.h"

#include <algorithm>

CreateTaskModel::CreateTaskModel(HomeViewModel &home, Dependencies deps, QObject *parent)
    : QAbstractListModel(parent), m_home(home), m_deps(std::move(deps)) {
    // Filled in here so that continueToEditor() can call it without a test.
    if (!m_deps.now) {
        m_deps.now = [] {
            return QDateTime::currentDateTimeUtc();
        };
    }
    reload();
}

int CreateTaskModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CreateTaskModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id.toString(QUuid::WithoutBraces);
    case TitleRole:
    case Qt::DisplayRole:
        return ShownText::title(row.title);
    // Worked out from the one chosen id, not stored per row, so a new choice needs a dataChanged
    // to show.
    case SelectedRole:
        return row.id == m_selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> CreateTaskModel::roleNames() const {
    return {{IdRole, "noteID"}, {TitleRole, "title"}, {SelectedRole, "selected"}};
}

// A flag that is not set counts as false. A note without a usable server id is refused even when
// it is neither trashed nor locked.
bool CreateTaskModel::canTakeTask(const Note &note) {
    return !note.isTrashed().value_or(false) && !note.isLocked().value_or(false) &&
           UsableServerID::parse(note.serverNoteId()).has_value();
}

// Rows copy the id and title instead of keeping Note pointers, so they outlive a deleted note, but
// a renamed or newly locked note shows only after the next reload. Notes with equal timestamps
// keep the library's order.
void CreateTaskModel::reload() {
    QList<Note *> notes = m_home.library().loadLibrary(NoteLibraryQuery{}, std::nullopt).notes;
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Note *a, const Note *b) { return a->timestamp() > b->timestamp(); });
    m_eligible.clear();
    for (const Note *note : std::as_const(notes)) {
        if (note && canTakeTask(*note)) {
            m_eligible.append({note->id(), note->title()});
        }
    }
    refilter();
}

QList<CreateTaskModel::Row> CreateTaskModel::offeredRows() const {
    if (m_search.isEmpty()) {
        return m_eligible;
    }
    QList<Row> rows;
    for (const Row &row : m_eligible) {
        if (LocalizedSearch::contains(row.title, m_search)) {
            rows.append(row);
        }
    }
    return rows;
}

// `changed` follows the finished reset, so its listeners already see the new rows.
void CreateTaskModel::refilter() {
    beginResetModel();
    m_rows = offeredRows();
    endResetModel();
    Q_EMIT changed();
}

void CreateTaskModel::setSearch(const QString &search) {
    if (m_search != search) {
        m_search = search;
        refilter();
    }
}

QString CreateTaskModel::selectedNoteID() const {
    return m_selected.isNull() ? QString() : m_selected.toString(QUuid::WithoutBraces);
}

// Text that is no valid UUID, the empty string included, parses to a null id and clears the
// choice. The id is not compared with the rows here; createOnChosenNote() does that.
void CreateTaskModel::setSelectedNoteID(const QString &id) {
    const QUuid selected = QUuid::fromString(id);
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    // The old and the new row both change, so the whole range is announced. Without rows there is
    // no last index to name.
    if (!m_rows.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
    }
    Q_EMIT changed();
}

QVariantMap CreateTaskModel::texts() const {
    return {
        {QStringLiteral("title"), L10n::text("mac.tasks.addTask", "Add Task")},
        {QStringLiteral("subtitle"),
         L10n::text("mac.tasks.create.subtitle", "Choose the source note for this action item.")},
        {QStringLiteral("searchNotes"), L10n::text("mac.tasks.create.searchNotes", "Search notes")},
        {QStringLiteral("noNotesTitle"), L10n::text("mac.tasks.create.noNotes.title", "No available notes")},
        {QStringLiteral("noNotesMessage"),
         L10n::text("mac.tasks.create.noNotes.message",
                    "Choose an unlocked, synced note. Create a note first if your library is empty.")},
        {QStringLiteral("cancel"), L10n::text(QStringLiteral("common.cancel"))},
        {QStringLiteral("continue"), L10n::text(QStringLiteral("landing.continue"))},
    };
}

// The second test keeps a repeated press from replacing an editor that is already open.
void CreateTaskModel::continueToEditor() {
    if (!canContinue() || m_editor) {
        return;
    }
    TaskEditorModel::Dependencies editorDeps = m_deps.editor;
    QPointer<CreateTaskModel> self(this);
    // The captures live in the closure, not in the coroutine's frame, so `self` is read only
    // before the co_await.
    editorDeps.save = [self](QString title, QString description, std::optional<QDateTime> reminder,
                             QString repeatRate) -> QCoro::Task<bool> {
        if (!self) {
            co_return false;
        }
        QCoro::Task<bool> creating = self->createOnChosenNote(std::move(title), std::move(description),
                                                              std::move(reminder), std::move(repeatRate));
        const bool created = co_await std::move(creating);
        co_return created;
    };
    m_editor = new TaskEditorModel(nullptr, m_deps.now(), std::move(editorDeps), this);
    connect(m_editor, &TaskEditorModel::closeRequested, this, &CreateTaskModel::closeEditor);
    Q_EMIT editorChanged();
}

void CreateTaskModel::closeEditor() {
    if (!m_editor) {
        return;
    }
    // The view lets go of the editor first: it is deleted after the view's
    // sheet, so no binding of that sheet reads it while it goes.
    TaskEditorModel *closed = m_editor;
    m_editor = nullptr;
    Q_EMIT editorChanged();
    // This slot runs on the editor's own closeRequested signal, so deleting it at once would
    // destroy the sender in the middle of its emit.
    closed->deleteLater();
}

void CreateTaskModel::cancel() {
    Q_EMIT closeRequested();
}

// Gives false, without a message, when the choice is missing or can no longer take a task.
QCoro::Task<bool> CreateTaskModel::createOnChosenNote(QString title, QString description,
                                                      std::optional<QDateTime> reminder, QString repeatRate) {
    QPointer<CreateTaskModel> self(this);
    // The chosen note is looked up among every note that can take a task, not
    // only those the search shows now: a search typed after choosing must not
    // lose the choice.
    const QUuid chosen = m_selected;
    const bool offered =
        std::any_of(m_eligible.begin(), m_eligible.end(), [&](const Row &row) { return row.id == chosen; });
    Note *note = offered ? m_home.library().noteWithID(chosen) : nullptr;
    // m_eligible is a snapshot from the last reload; the note may have been trashed or locked
    // since, so the live note is tested again.
    if (!note || !canTakeTask(*note)) {
        co_return false;
    }
    // The note can be deleted before the mutation gets to run, so it is held weakly and tested
    // inside. The lambda captures `home` rather than this model, which may be gone by then.
    QPointer<Note> target(note);
    HomeViewModel *home = &m_home;
    QCoro::Task<bool> mutation = home->performMutation(
        [home, target, title, description, reminder, repeatRate]() -> QCoro::Task<void> {
            if (!target) {
                throw AppError(QStringLiteral("The note is gone."));
            }
            QCoro::Task<void> creating = home->createTask(target, title, description, reminder, repeatRate);
            co_await std::move(creating);
        });
    const bool created = co_await std::move(mutation);
    // The dialog may have been closed during the wait; the caller still gets the result, only the
    // signal is dropped.
    if (created && self) {
        Q_EMIT self->closeRequested();
    }
    co_return created;
}
