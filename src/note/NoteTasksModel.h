#pragma once

#include "tasks/TasksScreenModel.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

class StoreObjectWatcher;

#include "home/HomeViewModel.h"
#include "library/Note.h"
#include "library/NoteTask.h"
#include "note/NoteToolsViewModel.h"
#include "tasks/TaskEditorModel.h"

// The note screen's tasks section: the note's tasks in the order the note
// holds them, each with its title, description and schedule line; ticking,
// deleting, editing and adding a task all go through the home model (the
// editor is the tasks screen's). Main thread only.
class NoteTasksModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // The note page's tools: the note is theirs (QML is never handed the Note).
    Q_PROPERTY(NoteToolsViewModel *tools READ tools WRITE setTools NOTIFY noteChanged)
    Q_PROPERTY(HomeViewModel *home READ home WRITE setHome NOTIFY homeChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY countChanged)
    Q_PROPERTY(bool canToggle READ canToggle NOTIFY canToggleChanged)
    Q_PROPERTY(TaskEditorModel *editor READ editor NOTIFY editorChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    enum Role {
        TaskIdRole = Qt::UserRole + 1, // the task's UUID text
        TitleRole,
        DescriptionRole,
        HasDescriptionRole,
        CompletedRole, // only a stored true
        HasReminderRole,
        ReminderTextRole, // abbreviated date with the short time
        ShowsRepeatRole,  // hidden for "none" in any letter case
        RepeatTextRole,   // the rate's title, else the rate with its words capitalised
    };
    Q_ENUM(Role)

    explicit NoteTasksModel(QObject *parent = nullptr);
    NoteTasksModel(TasksScreenDependencies deps, QObject *parent = nullptr);
    ~NoteTasksModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Note *note() const { return m_note; }
    void setNote(Note *note);
    NoteToolsViewModel *tools() const { return m_tools; }
    void setTools(NoteToolsViewModel *tools);
    HomeViewModel *home() const { return m_home; }
    void setHome(HomeViewModel *home);
    bool isEmpty() const { return m_tasks.isEmpty(); }
    // The model neither refreshes nor runs another change.
    bool canToggle() const;
    TaskEditorModel *editor() const { return m_editor; }
    QVariantMap texts() const;

    Q_INVOKABLE void toggle(int row);
    Q_INVOKABLE void remove(int row);
    // Opens the editor for the task at `row`, or for a new task of the note.
    Q_INVOKABLE void edit(int row);
    Q_INVOKABLE void add();
    Q_INVOKABLE void closeEditor();

Q_SIGNALS:
    void noteChanged();
    void homeChanged();
    void countChanged();
    void canToggleChanged();
    void editorChanged();

private:
    void reload();
    void watch(NoteTask *task);
    void taskChanged(const NoteTask *task);
    void openEditor(NoteTask *task);
    QCoro::Task<bool> save(QPointer<NoteTask> task, bool editing, QString title, QString description,
                           std::optional<QDateTime> reminder, QString repeatRate);

    TasksScreenDependencies m_deps;
    QPointer<Note> m_note;
    QPointer<NoteToolsViewModel> m_tools;
    std::unique_ptr<StoreObjectWatcher> m_watch;
    QPointer<HomeViewModel> m_home;
    QList<QPointer<NoteTask>> m_tasks;
    // One a row, heard through the store: a closed tab leaves nothing on the tasks.
    std::vector<std::unique_ptr<StoreObjectWatcher>> m_taskWatches;
    TaskEditorModel *m_editor = nullptr;
};
