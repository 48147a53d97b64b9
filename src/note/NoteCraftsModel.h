#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

#include "library/Craft.h"
#include "library/Note.h"
#include "note/NoteToolsViewModel.h"
#include "study/StudyCraftSummary.h"

class StoreObjectWatcher;

// The note screen's crafts section: the note's crafts newest first (the
// tools model's order), each either a study card (a quiz or a flashcard set)
// or a plain card with its type and text. Opening a craft asks for the sheet
// that suits it; copying goes through the tools model. The rows hand out
// values, never the crafts themselves: what QML attaches to an object it is
// shown would stay on a stored craft as long as the store keeps it. Main
// thread only.
class NoteCraftsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NoteToolsViewModel *tools READ tools WRITE setTools NOTIFY toolsChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY countChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    enum class StudyKind { none, quiz, flashcards };
    Q_ENUM(StudyKind)

    enum Role {
        CraftIdRole = Qt::UserRole + 1, // the craft's UUID text
        CraftTypeRole,                  // as stored: the plain card's title
        CraftTextRole,                  // the plain card's body, copied as it is
        StudyKindRole,
        IsStudyRole,          // a quiz or flashcards: the study card
        StudyIconRole,        // the study card: its symbol, then (in StudyCraftSummary::field order)
        StudyTitleRole,       // the study card's title
        StudySubtitleRole,    // its number of questions or cards, or ""
        HasStudySubtitleRole, // whether it shows that number
        StudyStartTextRole,   // its start button's text
    };
    Q_ENUM(Role)

    explicit NoteCraftsModel(QObject *parent = nullptr);
    ~NoteCraftsModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    NoteToolsViewModel *tools() const { return m_tools; }
    void setTools(NoteToolsViewModel *tools);
    bool isEmpty() const { return m_crafts.isEmpty(); }
    QVariantMap texts() const;

    // Quiz for the type "quiz", flashcards for "flashcards" or "flashcard"
    // (any letter case); otherwise what a text starting with "{" decodes as.
    static StudyKind studyKind(const Craft &craft);

    // Emits studyCraftRequested for a study craft, craftOpened for the others.
    Q_INVOKABLE void open(int row);
    Q_INVOKABLE void copy(int row);

Q_SIGNALS:
    void toolsChanged();
    void countChanged();
    void craftOpened(QObject *craft);
    void studyCraftRequested(QObject *craft);

private:
    void reload();

    QPointer<NoteToolsViewModel> m_tools;
    QPointer<Note> m_note;
    QList<QPointer<Craft>> m_crafts;
    QList<StudyKind> m_kinds;
    QList<StudyCraftSummary> m_summaries;
    // One a card, heard through the store: a closed tab leaves nothing on the crafts.
    std::vector<std::unique_ptr<StoreObjectWatcher>> m_watches;
};
