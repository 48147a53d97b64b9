/*
 * Serves the home model's notes as list rows and turns its changes into row operations. The
 * constructor copies the list, the selection and the regenerating ids, and later signals are
 * compared with those copies to find the rows to redraw. syncNotes() edits m_notes and m_rowOf
 * between the begin and end call of each row operation, so that views and the id lookup agree on
 * what is where. data() works out each role on demand and connects to a note when it is first
 * read, so a note that no view has asked for costs no connections.
 */
#include "main_window/NoteRowsModel.h"

#include "home/HomeViewModel.h"
#include "home/UploadProgressTracker.h"
#include "library/Note.h"
#include "library/NoteAttachment.h"
#include "main_window/NoteRow.h"
#include "main_window/NoteRowStatus.h"
#include "platform/async/Clock.h"
#include "platform/core/ShownText.h"

#include <QTextBoundaryFinder>

namespace {
using Role = NoteRowsModel::Role;

// All four roles are derived from NoteRowStatus::of(), so they are announced together whenever the
// tracker or the network changes.
const QList<int> uploadRoles{Role::UploadStateRole, Role::UploadFractionRole, Role::UploadTextRole,
                             Role::UploadSymbolRole};

// The note fields a card reads; a change of any of them redraws its row.
const auto watchedSignals = {
    &Note::titleChanged,          &Note::summaryChanged,     &Note::textChanged,
    &Note::timestampChanged,      &Note::lastEditedChanged,  &Note::localAudioPathChanged,
    &Note::serverAudioUrlChanged, &Note::serverNoteIdChanged, &Note::audioLengthChanged,
    &Note::isPinnedChanged,       &Note::isLockedChanged,    &Note::isTrashedChanged,
    &Note::isUploadingChanged,    &Note::isUploadFailedChanged, &Note::deletedAtChanged,
    &Note::tagNameChanged,        &Note::attachmentsChanged,
};
} // namespace

NoteRowsModel::NoteRowsModel(HomeViewModel &home, Inputs inputs, QObject *parent)
    : QAbstractListModel(parent), m_home(home), m_inputs(std::move(inputs)) {
    // Absent inputs are filled in here because data() uses both pointers without a check. The
    // connectivity object may stay null and is tested where it is used.
    if (!m_inputs.uploads) {
        m_inputs.uploads = &UploadProgressTracker::shared();
    }
    if (!m_inputs.clock) {
        m_inputs.clock = &SystemClock::shared();
    }
    m_selected = m_home.selectedNote();
    m_regenerating = m_home.regeneratingNoteIDs();
    m_notes = m_home.notes();
    reindex(0);

    connect(&m_home, &HomeViewModel::notesChanged, this, &NoteRowsModel::syncNotes);
    connect(&m_home, &HomeViewModel::selectedNoteChanged, this, [this] {
        Note *now = m_home.selectedNote();
        if (now == m_selected) {
            return;
        }
        if (m_selected) {
            rowChanged(m_selected->id(), {Role::SelectedRole});
        }
        m_selected = now;
        if (now) {
            rowChanged(now->id(), {Role::SelectedRole});
        }
    });
    connect(&m_home, &HomeViewModel::regeneratingNoteIDsChanged, this, [this] {
        const QSet<QUuid> now = m_home.regeneratingNoteIDs();
        // The symmetric difference: ids that started and ids that ended. With {A, B} before and
        // {B, C} now, A and C are redrawn and B is left alone.
        for (const QUuid &id : (now - m_regenerating) + (m_regenerating - now)) {
            rowChanged(id, {Role::RegeneratingRole});
        }
        m_regenerating = now;
    });
    connect(&m_home, &HomeViewModel::tagsChanged, this, [this] { allRowsChanged({Role::TagNameRole}); });
    connect(m_inputs.uploads, &UploadProgressTracker::changed, this, [this] {
        QSet<QUuid> now;
        for (auto it = m_inputs.uploads->fractions().cbegin(); it != m_inputs.uploads->fractions().cend(); ++it) {
            now.insert(it.key());
        }
        // The union with the previous ids also redraws a note whose entry has just left the
        // tracker; with the current ids alone its bar would stay at the last fraction.
        for (const QUuid &id : now + m_uploading) {
            rowChanged(id, uploadRoles);
        }
        m_uploading = now;
    });
    if (m_inputs.connectivity) {
        // The connectivity object is a plain QObject here, so signal and slot are matched by name
        // at run time. This is why onlineChanged() is declared as a slot.
        connect(m_inputs.connectivity, SIGNAL(isOnlineChanged(bool)), this, SLOT(onlineChanged()));
    }
}

NoteRowsModel::NoteRowsModel(HomeViewModel &home) : NoteRowsModel(home, Inputs{}) {}

NoteRowsModel::~NoteRowsModel() = default;

void NoteRowsModel::onlineChanged() {
    allRowsChanged(uploadRoles);
}

bool NoteRowsModel::isOnline() const {
    return !m_inputs.connectivity || m_inputs.connectivity->property("isOnline").toBool();
}

// A valid parent is itself a row, and the rows of a flat list have no children.
int NoteRowsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_notes.size());
}

Note *NoteRowsModel::noteAt(int row) const {
    return row >= 0 && row < m_notes.size() ? m_notes.at(row) : nullptr;
}

QVariant NoteRowsModel::data(const QModelIndex &index, int role) const {
    Note *note = index.isValid() ? noteAt(index.row()) : nullptr;
    if (!note) {
        return {};
    }
    watch(note);
    switch (role) {
    case NoteRole:
        return QVariant::fromValue<QObject *>(note);
    case Qt::DisplayRole:
    case TitleRole:
        return NoteRow::title(*note);
    case PreviewRole:
        return NoteRow::preview(*note);
    case NoteIDRole:
        return note->id().toString(QUuid::WithoutBraces);
    case IconSymbolRole:
        return NoteRow::iconSymbol(*note);
    case IconLabelRole:
        return NoteRow::iconLabel(*note);
    case PinnedRole:
        return note->isPinned();
    case LockedRole:
        return NoteRow::isLocked(*note);
    case TrashedRole:
        return note->isTrashed().value_or(false);
    case TagNameRole:
        return NoteRow::showsTag(*note, m_home.tagsEnabled())
                   ? ShownText::title(note->tagName().value_or(QString()))
                   : QString();
    case RegeneratingRole:
        return m_home.isRegenerating(note);
    case SelectedRole:
        return m_selected && m_selected->id() == note->id();
    case MetaPartsRole:
        return NoteRow::metaParts(*note, m_inputs.clock->now(), m_inputs.zone);
    case UploadStateRole:
        return NoteRowStatus::kindName(NoteRowStatus::of(*note, isOnline(), *m_inputs.uploads).kind);
    case UploadFractionRole: {
        const NoteRowStatus status = NoteRowStatus::of(*note, isOnline(), *m_inputs.uploads);
        // showsBar() is true only when a fraction is present, which makes the dereference valid. A
        // fraction of 0.4 comes back as it is, while 1.0 or an absent one gives -1.
        return status.showsBar() ? *status.fraction : -1.0;
    }
    case UploadTextRole:
        return NoteRowStatus::of(*note, isOnline(), *m_inputs.uploads).text;
    case UploadSymbolRole:
        return NoteRowStatus::of(*note, isOnline(), *m_inputs.uploads).symbol;
    case AttachmentsRole: {
        QVariantList list;
        if (!NoteRow::showsAttachments(*note)) {
            return list;
        }
        for (NoteAttachment *attachment : note->attachments().value_or(QList<NoteAttachment *>())) {
            if (!attachment) {
                continue;
            }
            list.append(QVariantMap{
                {QStringLiteral("attachment"), QVariant::fromValue<QObject *>(attachment)},
                {QStringLiteral("id"), attachment->id().toString(QUuid::WithoutBraces)},
                {QStringLiteral("fileName"), ShownText::title(attachment->fileName())},
                {QStringLiteral("symbol"), NoteRow::attachmentSymbol(attachment->mimeType())},
                {QStringLiteral("loading"), m_loadingAttachments.contains(attachment->id())},
            });
        }
        return list;
    }
    default:
        return {};
    }
}

// These are the names by which QML delegates read the roles, so a name changed here has to change
// in the delegates too. Qt::DisplayRole is answered by data() but gets no name.
QHash<int, QByteArray> NoteRowsModel::roleNames() const {
    return {{NoteRole, "note"},
            {TitleRole, "title"},
            {PreviewRole, "preview"},
            {NoteIDRole, "noteID"},
            {IconSymbolRole, "iconSymbol"},
            {IconLabelRole, "iconLabel"},
            {PinnedRole, "pinned"},
            {LockedRole, "locked"},
            {TrashedRole, "trashed"},
            {TagNameRole, "tagName"},
            {RegeneratingRole, "regenerating"},
            {SelectedRole, "selected"},
            {MetaPartsRole, "metaParts"},
            {UploadStateRole, "uploadState"},
            {UploadFractionRole, "uploadFraction"},
            {UploadTextRole, "uploadText"},
            {UploadSymbolRole, "uploadSymbol"},
            {AttachmentsRole, "attachments"}};
}

// Redraws the row only when the flag really flips. The set is keyed by the attachment's id alone;
// the note's id serves to find the row, and for a note not listed only the set changes, ready for
// when its row is read again.
void NoteRowsModel::setAttachmentLoading(const QUuid &noteID, const QUuid &attachmentID, bool loading) {
    const bool changed = loading ? !m_loadingAttachments.contains(attachmentID)
                                 : m_loadingAttachments.contains(attachmentID);
    if (!changed) {
        return;
    }
    if (loading) {
        m_loadingAttachments.insert(attachmentID);
    } else {
        m_loadingAttachments.remove(attachmentID);
    }
    rowChanged(noteID, {Role::AttachmentsRole});
}

// ---- rows ------------------------------------------------------------------------

void NoteRowsModel::syncNotes() {
    const QList<Note *> &next = m_home.notes();
    if (next == m_notes) {
        return;
    }
    const qsizetype oldSize = m_notes.size();
    const qsizetype newSize = next.size();
    // The common head and tail are peeled off, which leaves one changed span. Going from [A, B, C,
    // D] to [A, X, D] gives prefix 1 and suffix 1, so two rows go and one comes.
    qsizetype prefix = 0;
    while (prefix < oldSize && prefix < newSize && m_notes.at(prefix) == next.at(prefix)) {
        ++prefix;
    }
    // The suffix may use only what the prefix left over, so the two never overlap and neither
    // count below can become negative.
    qsizetype suffix = 0;
    while (suffix < oldSize - prefix && suffix < newSize - prefix &&
           m_notes.at(oldSize - 1 - suffix) == next.at(newSize - 1 - suffix)) {
        ++suffix;
    }
    const qsizetype removed = oldSize - prefix - suffix; // rows [prefix, prefix + removed) go
    const qsizetype inserted = newSize - prefix - suffix; // rows [prefix, prefix + inserted) come

    // Reads the notes out of m_notes, so it has to run before they leave that list.
    const auto dropWatches = [this](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            unwatch(m_notes.at(i));
        }
    };

    // Another destination's or search's list is another list even where it
    // shares rows with the shown one (the audio notes of all notes, say).
    if ((m_home.isListingAnew() || (prefix == 0 && suffix == 0)) && oldSize > 0 && newSize > 0) {
        // Another list altogether (another destination or search): the old
        // rows go and the new ones come, rather than a reset, so that views
        // keep their row items for the new rows. In between, with no rows,
        // views go back to their top, where the new list then shows from.
        beginRemoveRows({}, 0, int(oldSize - 1));
        dropWatches(0, oldSize);
        m_notes.clear();
        m_rowOf.clear();
        endRemoveRows();
        Q_EMIT aboutToShowAnotherList();
        beginInsertRows({}, 0, int(newSize - 1));
        m_notes = next;
        reindex(0);
        endInsertRows();
        Q_EMIT countChanged();
        return;
    }

    if (removed == inserted && removed > 1) {
        // One note moved within the changed span (a star brings it to the top, say).
        const QList<Note *> before = m_notes.mid(prefix, removed);
        const QList<Note *> after = next.mid(prefix, inserted);
        const qsizetype last = prefix + removed - 1;
        // The first note of the span went to its end: [A, B, C] to [B, C, A] with prefix 0 gives
        // last 2. Qt wants the destination as the row in front of which the note lands, counted
        // before the move, hence last + 1 = 3.
        if (before.mid(1) == after.mid(0, removed - 1) && before.first() == after.last()) {
            beginMoveRows({}, int(prefix), int(prefix), {}, int(last + 1));
            m_notes = next;
            reindex(prefix);
            endMoveRows();
            return;
        }
        // The opposite move, from the end of the span to its front: [A, B, C] to [C, A, B] takes
        // row 2 to before row 0.
        if (before.mid(0, removed - 1) == after.mid(1) && before.last() == after.first()) {
            beginMoveRows({}, int(last), int(last), {}, int(prefix));
            m_notes = next;
            reindex(prefix);
            endMoveRows();
            return;
        }
    }

    // The general case: the old span goes, then the new one comes. Both parts leave list and index
    // complete before their end call, because views may read rows during it. A note found in both
    // spans loses its connections here and gets them back at its next read.
    if (removed > 0) {
        beginRemoveRows({}, int(prefix), int(prefix + removed - 1));
        for (qsizetype i = prefix; i < prefix + removed; ++i) {
            m_rowOf.remove(m_notes.at(i)->id());
        }
        dropWatches(prefix, prefix + removed);
        m_notes.remove(prefix, removed);
        reindex(prefix);
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, int(prefix), int(prefix + inserted - 1));
        m_notes = next;
        reindex(prefix);
        endInsertRows();
    }
    m_notes = next;
    Q_EMIT countChanged();
}

// Rewrites the index from `from` on, so earlier rows must not have changed. It only inserts and
// overwrites; ids that left the list have to be removed by the caller.
void NoteRowsModel::reindex(qsizetype from) {
    for (qsizetype i = from; i < m_notes.size(); ++i) {
        m_rowOf.insert(m_notes.at(i)->id(), int(i));
    }
}

// Const because data() calls it: m_watched is mutable, and the cast supplies the non-const
// receiver that connect() needs. The set limits a note to one round of connections, so reading a
// row many times does not multiply its dataChanged signals.
void NoteRowsModel::watch(Note *note) const {
    if (m_watched.contains(note)) {
        return;
    }
    m_watched.insert(note);
    auto *self = const_cast<NoteRowsModel *>(this);
    for (auto signal : watchedSignals) {
        connect(note, signal, self, &NoteRowsModel::noteChanged);
    }
    // A note the store lets go of is forgotten, never disconnected afterwards.
    connect(note, &QObject::destroyed, self, [self, note] {
        self->m_watched.remove(note);
    });
}

// The set answers false for a note that was never read or is already destroyed, and then the
// pointer is not touched. Otherwise one disconnect drops the change signals and the destroyed
// handler alike, since this model is the receiver of both.
void NoteRowsModel::unwatch(Note *note) {
    if (m_watched.remove(note)) {
        disconnect(note, nullptr, this, nullptr);
    }
}

// The sender tells which row to redraw. No roles are passed on, which in Qt means that any of them
// may have changed; one field can feed several roles.
void NoteRowsModel::noteChanged() {
    if (auto *note = qobject_cast<Note *>(sender())) {
        rowChanged(note->id());
    }
}

// A row out of range is ignored, so the overload below can pass on the -1 that rowOf() gives for a
// note not listed.
void NoteRowsModel::rowChanged(int row, const QList<int> &roles) {
    if (row >= 0 && row < m_notes.size()) {
        const QModelIndex at = index(row);
        Q_EMIT dataChanged(at, at, roles);
    }
}

void NoteRowsModel::rowChanged(const QUuid &id, const QList<int> &roles) {
    rowChanged(rowOf(id), roles);
}

void NoteRowsModel::allRowsChanged(const QList<int> &roles) {
    if (!m_notes.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(int(m_notes.size()) - 1), roles);
    }
}

// ---- preview text ----------------------------------------------------------------

namespace {
bool isBlank(QStringView cluster) {
    for (QChar c : cluster) {
        const char16_t u = c.unicode();
        if (!(c.isSpace() || (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029)) {
            return false;
        }
    }
    return true;
}
} // namespace

// Counts grapheme clusters rather than QChars, so the cut cannot split an emoji or a letter from
// its combining marks. The clusters are views into `text`, and characters are copied only when the
// result is put together.
QString NoteRowsModel::previewSnippet(const QString &text) {
    constexpr int keep = 500;
    QList<QStringView> clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    bool leading = true;
    qsizetype blanksAtEnd = 0; // trailing blanks are counted only once text follows them
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QStringView cluster = QStringView(text).mid(start, end - start);
        start = end;
        if (leading && isBlank(cluster)) {
            continue;
        }
        leading = false;
        clusters.append(cluster);
        blanksAtEnd = isBlank(cluster) ? blanksAtEnd + 1 : 0;
        // 500 letters followed only by spaces are not cut: the spaces stay in blanksAtEnd, the
        // difference stays 500 and no ellipsis is added. A 501st letter ends the loop, so a long
        // text is not walked to its end.
        if (clusters.size() - blanksAtEnd > keep) {
            break;
        }
    }
    clusters.resize(clusters.size() - blanksAtEnd);
    const bool cut = clusters.size() > keep;
    if (cut) {
        clusters.resize(keep);
        // The 500th cluster may be the space after a word; it is dropped so that the ellipsis
        // follows the text directly.
        while (!clusters.isEmpty() && isBlank(clusters.last())) {
            clusters.removeLast();
        }
    }
    QString result;
    for (QStringView cluster : clusters) {
        result += cluster;
    }
    return cut ? result + QChar(0x2026) : result;
}
