#pragma once

#include "home/HomeViewModel.h"
#include "tasks/TaskEditorModel.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>
#include <QQmlEngine>
#include <QUuid>

// The sheet that adds a task to the library: the user picks the note it
// belongs to among the notes that can take one (in the library, unlocked,
// known to the server), then fills in the task editor; the task is created
// on that note through the home model. Rows are the offered notes, newest first.
class CreateTaskModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the tasks screen")
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(QString selectedNoteID READ selectedNoteID WRITE setSelectedNoteID NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
    Q_PROPERTY(bool noNotes READ noNotes NOTIFY changed)
    Q_PROPERTY(TaskEditorModel *editor READ editor NOTIFY editorChanged)
    // The note choice is shown; the task form takes its place while it is open.
    Q_PROPERTY(bool showsChoice READ showsChoice NOTIFY editorChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // the note's local id, as text
        TitleRole,                 // the note's title
        SelectedRole,              // the chosen note
    };
    Q_ENUM(Role)

    struct Dependencies {
        // The editor's grants and rescheduling; its save function is this sheet's.
        TaskEditorModel::Dependencies editor;
        std::function<QDateTime()> now;
    };

    CreateTaskModel(HomeViewModel &home, Dependencies deps, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString search() const { return m_search; }
    void setSearch(const QString &search);
    QString selectedNoteID() const;
    void setSelectedNoteID(const QString &id);
    bool canContinue() const { return !m_selected.isNull(); }
    bool noNotes() const { return m_rows.isEmpty(); }
    TaskEditorModel *editor() const { return m_editor; }
    bool showsChoice() const { return m_editor.isNull(); }
    QVariantMap texts() const;

    // Whether a note may receive a task: in the library, unlocked, with a usable server id.
    static bool canTakeTask(const Note &note);

    // Re-reads the library's notes.
    Q_INVOKABLE void reload();
    // Opens the task editor for a new task on the chosen note.
    Q_INVOKABLE void continueToEditor();
    Q_INVOKABLE void closeEditor();
    Q_INVOKABLE void cancel();

    // The editor's save: creates the task on the chosen note; true when created.
    QCoro::Task<bool> createOnChosenNote(QString title, QString description,
                                         std::optional<QDateTime> reminder, QString repeatRate);

Q_SIGNALS:
    void changed();
    void editorChanged();
    // The sheet closes (cancelled, or the task was created).
    void closeRequested();

private:
    struct Row {
        QUuid id;
        QString title;
    };
    QList<Row> offeredRows() const;
    void refilter();

    HomeViewModel &m_home;
    Dependencies m_deps;
    QList<Row> m_eligible; // every note that can take a task, newest first
    QList<Row> m_rows;     // those matching the search
    QString m_search;
    QUuid m_selected;
    QPointer<TaskEditorModel> m_editor;
};
