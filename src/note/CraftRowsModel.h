#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <memory>
#include <vector>

#include "study/StudyCraftSummary.h"

class Craft;
class NoteToolsViewModel;
class StoreObjectWatcher;

// The note's crafts for a list, newest first, each with what its row shows,
// the study card's texts included. Follows the note's crafts and each craft's
// own changes. The rows hand out values, not the crafts: a craft shown to QML
// would keep what QML attaches to it for as long as the store keeps it. The
// craft of a row is taken by craftAt when the user acts on it.
class CraftRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the crafts panel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        CraftTypeRole = Qt::UserRole + 1, // the type as stored
        CraftTextRole,                    // the text as stored
        StudyKindRole,                    // "quiz", "flashcards" or "" (a text craft)
        IsStudyRole,                      // quiz or flashcards: the row offers studying
        StudyIconRole,        // the study card: its symbol, then (in StudyCraftSummary::field order)
        StudyTitleRole,       // the study card's title
        StudySubtitleRole,    // its number of questions or cards, or ""
        HasStudySubtitleRole, // whether it shows that number
        StudyStartTextRole,   // its start button's text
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
    QList<StudyCraftSummary> m_summaries; // by row
    // One a row, heard through the store: a closed pane leaves nothing on the crafts.
    std::vector<std::unique_ptr<StoreObjectWatcher>> m_watches;
};
