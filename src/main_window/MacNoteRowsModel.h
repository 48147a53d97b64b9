#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>

class MacHomeViewModel;

// The notes of the current destination and search as list rows (title, a
// preview of the text, the note itself), read again when the home model
// publishes another list. Main thread.
class MacNoteRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { NoteRole = Qt::UserRole + 1, TitleRole, PreviewRole, NoteIDRole };

    explicit MacNoteRowsModel(MacHomeViewModel &home, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return rowCount(); }

    // A text trimmed at both ends and cut to 500 characters, with "…" when cut.
    static QString previewSnippet(const QString &text);

Q_SIGNALS:
    void countChanged();

private:
    MacHomeViewModel &m_home;
};
