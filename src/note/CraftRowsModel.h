#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <memory>
#include <vector>

class Craft;
class NoteToolsViewModel;
class StoreObjectWatcher;

// The note's crafts for a list, newest first, each with what its row shows.
// Follows the note's crafts and each craft's own changes.
class CraftRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the crafts panel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        CraftRole = Qt::UserRole + 1, // the Craft (QObject *)
        CraftTypeRole,                // the type as stored
        CraftTextRole,                // the text as stored
        StudyKindRole,                // "quiz", "flashcards" or "" (a text craft)
        IsStudyRole,                  // quiz or flashcards: the row offers studying
    };
    Q_ENUM(Role)

    explicit CraftRowsModel(QObject *parent = nullptr);
    ~CraftRowsModel() override;

    void setTools(NoteToolsViewModel *tools);
    int count() const { return int(m_crafts.size()); }
    Craft *craftAt(int row) const;

    // How a craft is studied: "quiz" or "flashcards" by its type, else by the
    // content its JSON text decodes as; "" for a craft that is read as text.
    static QString studyKind(const Craft &craft);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    void reload();

    QPointer<NoteToolsViewModel> m_tools;
    QList<QPointer<Craft>> m_crafts;
    // One a row, heard through the store: a closed pane leaves nothing on the crafts.
    std::vector<std::unique_ptr<StoreObjectWatcher>> m_watches;
};
