#pragma once

#include "dictation/DictationEntry.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QQmlEngine>
#include <optional>

// The rows of the dictation history page: the entries that pass the search,
// in history order, with the texts a card shows. A new list is merged in by
// rows (rows that stay are updated in place, others removed or inserted), so
// the view keeps its scroll position and delegates. Main thread.
class DictationHistoryListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The history page's view model owns its rows")
public:
    enum Role {
        EntryIdRole = Qt::UserRole + 1,
        TextRole,
        MetadataRole,
        FormattedRole,
        WordsRole,
        CopiedRole,
        CopyTextRole,
        CopySymbolRole,
    };

    explicit DictationHistoryListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Merges `entries` into the rows; `locale` formats their dates.
    void setEntries(const QList<DictationEntry> &entries, const QLocale &locale);
    // Marks the row whose entry was copied last (none: no row).
    void setCopied(const std::optional<QUuid> &id);

    const QList<DictationEntry> &entries() const { return m_entries; }
    // The entry of `row`; null outside the rows.
    const DictationEntry *entryAt(int row) const;

private:
    QList<DictationEntry> m_entries;
    QList<QString> m_metadata;
    std::optional<QUuid> m_copied;
};
