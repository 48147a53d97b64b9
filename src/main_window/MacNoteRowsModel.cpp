/*
 * Shows the home model's notes as list rows without keeping a copy: rowCount and data read the
 * home model each time, and its notesChanged resets the whole list.
 */
#include "main_window/MacNoteRowsModel.h"

#include "home/MacHomeViewModel.h"
#include "library/Note.h"

#include <QTextBoundaryFinder>

MacNoteRowsModel::MacNoteRowsModel(MacHomeViewModel &home, QObject *parent)
    : QAbstractListModel(parent), m_home(home) {
    // With no old list to compare with, a full reset stands in for row inserts and removals.
    connect(&m_home, &MacHomeViewModel::notesChanged, this, [this] {
        beginResetModel();
        endResetModel();
        Q_EMIT countChanged();
    });
}

int MacNoteRowsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_home.notes().size());
}

QVariant MacNoteRowsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_home.notes().size()) {
        return {};
    }
    Note *note = m_home.notes().at(index.row());
    if (!note) {
        return {};
    }
    switch (role) {
    case NoteRole:
        return QVariant::fromValue<QObject *>(note);
    case Qt::DisplayRole:
    case TitleRole:
        return note->title();
    case PreviewRole:
        return previewSnippet(note->summary().isEmpty() ? note->text() : note->summary());
    case NoteIDRole:
        return note->id().toString(QUuid::WithoutBraces);
    default:
        return {};
    }
}

QHash<int, QByteArray> MacNoteRowsModel::roleNames() const {
    return {{NoteRole, "note"}, {TitleRole, "title"}, {PreviewRole, "preview"}, {NoteIDRole, "noteID"}};
}

namespace {
// Each code unit must be blank: CR LF, a single cluster, counts as blank, but a space with a
// combining accent does not.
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

// Counts grapheme clusters and not code units, so an emoji made of several units takes one of the
// 500 places and is never split.
QString MacNoteRowsModel::previewSnippet(const QString &text) {
    constexpr int keep = 500;
    QList<QStringView> clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    bool leading = true;
    // Stops after 501 clusters, so a long note is not scanned to its end; the extra one shows that
    // text goes on past the 500 kept. Leading blanks are not counted.
    for (qsizetype end = finder.toNextBoundary(); end != -1 && clusters.size() <= keep;
         end = finder.toNextBoundary()) {
        const QStringView cluster = QStringView(text).mid(start, end - start);
        start = end;
        if (leading && isBlank(cluster)) {
            continue;
        }
        leading = false;
        clusters.append(cluster);
    }
    const bool cut = clusters.size() > keep;
    if (cut) {
        clusters.resize(keep);
    }
    // Trimmed after the cut, so the ellipsis follows a visible character.
    while (!clusters.isEmpty() && isBlank(clusters.last())) {
        clusters.removeLast();
    }
    QString result;
    for (QStringView cluster : clusters) {
        result += cluster;
    }
    return cut ? result + QChar(0x2026) : result;
}
