/*
 * Holds the history rows and changes them step by step to match each new list, so that views are
 * told of single removals, updates and insertions. Entries and their metadata texts lie in two
 * parallel lists, which must change together inside the same begin/end pair. The copied mark is
 * kept apart from the rows, as an id that data() compares with each entry.
 */
#include "dictation_ui/DictationHistoryListModel.h"

#include "dictation_ui/DictationHistoryTexts.h"
#include "services/L10n.h"

#include <QSet>

DictationHistoryListModel::DictationHistoryListModel(QObject *parent) : QAbstractListModel(parent) {}

int DictationHistoryListModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant DictationHistoryListModel::data(const QModelIndex &index, int role) const {
    // An invalid index has row -1, for which entryAt() returns null, so the lookup can come before
    // the validity test.
    const DictationEntry *entry = entryAt(index.row());
    if (!index.isValid() || !entry) {
        return {};
    }
    const bool copied = m_copied && *m_copied == entry->id;
    switch (role) {
    case EntryIdRole:
        return entry->id.toString(QUuid::WithoutBraces);
    case TextRole:
        return entry->text;
    case MetadataRole:
        return m_metadata.at(index.row());
    case FormattedRole:
        return entry->smartFormattingApplied.value_or(false);
    case WordsRole:
        return DictationHistoryTexts::wordsText(*entry);
    case CopiedRole:
        return copied;
    case CopyTextRole:
        return copied ? L10n::text(QStringLiteral("common.copied")) : L10n::text(QStringLiteral("common.copy"));
    case CopySymbolRole:
        return copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
    default:
        return {};
    }
}

QHash<int, QByteArray> DictationHistoryListModel::roleNames() const {
    return {
        {EntryIdRole, "entryId"},     {TextRole, "text"},         {MetadataRole, "metadata"},
        {FormattedRole, "formatted"}, {WordsRole, "words"},       {CopiedRole, "copied"},
        {CopyTextRole, "copyText"},   {CopySymbolRole, "copySymbol"},
    };
}

void DictationHistoryListModel::setEntries(const QList<DictationEntry> &entries, const QLocale &locale) {
    QSet<QUuid> incoming;
    for (const DictationEntry &entry : entries) {
        incoming.insert(entry.id);
    }
    // Rows whose entry left go first; what remains keeps its relative order
    // in `entries` unless the history was reordered, which resets the rows.
    for (int row = int(m_entries.size()) - 1; row >= 0; --row) {
        // Going from the last row up keeps the lower row numbers valid after each removal.
        if (!incoming.contains(m_entries.at(row).id)) {
            beginRemoveRows(QModelIndex(), row, row);
            m_entries.removeAt(row);
            m_metadata.removeAt(row);
            endRemoveRows();
        }
    }
    QSet<QUuid> present;
    for (const DictationEntry &entry : std::as_const(m_entries)) {
        present.insert(entry.id);
    }
    qsizetype kept = 0;
    for (const DictationEntry &entry : entries) {
        if (present.contains(entry.id)) {
            // The surviving rows must appear in `entries` in their present order. Rows A, B, C
            // against B, A, C fail at once, as row 0 is A and not B. The size test catches an id
            // listed twice: row A against A, A has kept at 1 when the second A comes.
            if (kept >= m_entries.size() || m_entries.at(kept).id != entry.id) {
                beginResetModel();
                m_entries = entries;
                m_metadata.clear();
                for (const DictationEntry &each : entries) {
                    m_metadata.append(DictationHistoryTexts::metadataText(each, locale));
                }
                endResetModel();
                return;
            }
            ++kept;
        }
    }
    for (int row = 0; row < entries.size(); ++row) {
        const DictationEntry &entry = entries.at(row);
        const QString metadata = DictationHistoryTexts::metadataText(entry, locale);
        // Rows before `row` already match `entries`. With rows A, C and entries A, B, C, row 0
        // matches, B is inserted at row 1, and C, pushed to row 2, matches next. This relies on
        // the removals and the order check above.
        if (row < m_entries.size() && m_entries.at(row).id == entry.id) {
            // The metadata is compared too, since another locale can change the text of an
            // unchanged entry.
            if (!(m_entries.at(row) == entry) || m_metadata.at(row) != metadata) {
                m_entries[row] = entry;
                m_metadata[row] = metadata;
                Q_EMIT dataChanged(index(row), index(row));
            }
            continue;
        }
        beginInsertRows(QModelIndex(), row, row);
        m_entries.insert(row, entry);
        m_metadata.insert(row, metadata);
        endInsertRows();
    }
}

void DictationHistoryListModel::setCopied(const std::optional<QUuid> &id) {
    if (m_copied == id) {
        return;
    }
    // Both the row that loses the mark and the one that gains it must be redrawn, so the old id is
    // kept until the loop is done.
    const std::optional<QUuid> previous = m_copied;
    m_copied = id;
    for (int row = 0; row < m_entries.size(); ++row) {
        const QUuid &entryId = m_entries.at(row).id;
        if ((previous && *previous == entryId) || (id && *id == entryId)) {
            Q_EMIT dataChanged(index(row), index(row), {CopiedRole, CopyTextRole, CopySymbolRole});
        }
    }
}

const DictationEntry *DictationHistoryListModel::entryAt(int row) const {
    // The pointer leads into m_entries, so it holds only until the rows next change.
    return row >= 0 && row < m_entries.size() ? &m_entries.at(row) : nullptr;
}
