#pragma once

#include "home/HomeViewModel.h"
#include "library/NoteTask.h"
#include "tasks/CreateTaskModel.h"
#include "tasks/TaskEditorModel.h"
#include "tasks/TaskRowsModel.h"
#include "tasks/TasksView.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <QVariantList>
#include <functional>
#include <optional>

struct TasksScreenDependencies {
    // The timeline's clock; the current time when empty.
    std::function<QDateTime()> now;
    // The user's calendar; the system's time zone and the app's locale when empty.
    std::optional<TaskCalendar> calendar;
    // The task editor's notification grants and reminder rescheduling.
    PermissionManaging *permissions = nullptr;
    std::function<void()> reschedule;
    // Analytics screen names of the sheets this screen presents.
    std::function<void(const QString &name)> screen;
    // How often the screen reads the clock again (the overdue group and today follow it).
    int tickIntervalMs = 60000;
};

// The tasks destination of the main window: header, date filters with the
// custom range, the week strip, status and order, the grouped list with its
// rows and detail panel, and the edit, delete and create flows. Library
// changes go through the home model. Main thread.
class TasksScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeViewModel *home READ home WRITE setHome NOTIFY homeChanged)
    Q_PROPERTY(TaskRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString headerSubtitle READ headerSubtitle NOTIFY changed)
    Q_PROPERTY(bool addTaskEnabled READ addTaskEnabled NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool mutating READ mutating NOTIFY changed)
    Q_PROPERTY(QVariantList dateFilters READ dateFilters NOTIFY changed)
    Q_PROPERTY(bool showsCustomRange READ showsCustomRange NOTIFY changed)
    Q_PROPERTY(QString rangeStartText READ rangeStartText NOTIFY changed)
    Q_PROPERTY(QString rangeEndText READ rangeEndText NOTIFY changed)
    Q_PROPERTY(QString rangeNotice READ rangeNotice NOTIFY changed)
    Q_PROPERTY(QString weekTitle READ weekTitle NOTIFY changed)
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(QStringList statusTitles READ statusTitles CONSTANT)
    Q_PROPERTY(int statusIndex READ statusIndex WRITE setStatusIndex NOTIFY changed)
    Q_PROPERTY(bool newestFirst READ newestFirst WRITE setNewestFirst NOTIFY changed)
    Q_PROPERTY(QString sortTitle READ sortTitle NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
    Q_PROPERTY(bool offersClearFilters READ offersClearFilters NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString selectedID READ selectedID NOTIFY changed)
    Q_PROPERTY(TaskEditorModel *editor READ editor NOTIFY sheetsChanged)
    Q_PROPERTY(CreateTaskModel *createSheet READ createSheet NOTIFY sheetsChanged)
    Q_PROPERTY(bool deleteAsked READ deleteAsked NOTIFY sheetsChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    // Made by the view: with the dependencies the app set (setDefaultDependencies).
    explicit TasksScreenModel(QObject *parent = nullptr);
    TasksScreenModel(HomeViewModel *home, TasksScreenDependencies deps, QObject *parent = nullptr);
    ~TasksScreenModel() override;

    static void setDefaultDependencies(TasksScreenDependencies deps);
    // What setDefaultDependencies set (other screens' task editors use it too).
    static const TasksScreenDependencies &sharedDependencies();

    HomeViewModel *home() const { return m_home; }
    void setHome(HomeViewModel *home);
    TaskRowsModel *rows() const { return m_rows; }
    const TasksView &rules() const { return m_rules; }
    QDateTime now() const { return m_now; }

    QString headerSubtitle() const;
    bool addTaskEnabled() const;
    bool busy() const;
    bool mutating() const;
    QVariantList dateFilters() const;
    bool showsCustomRange() const { return m_rules.dateFilter == TaskDateFilter::Custom; }
    // The custom range's dates as "yyyy-MM-dd", or the text being typed while
    // it is no date yet (or an end before the start).
    QString rangeStartText() const;
    QString rangeEndText() const;
    // Says that the list keeps the last complete range while a date is typed
    // only in part; empty otherwise.
    QString rangeNotice() const;
    QString weekTitle() const { return m_rules.weekTitle(); }
    QVariantList days() const;
    QStringList statusTitles() const;
    int statusIndex() const;
    void setStatusIndex(int index);
    bool newestFirst() const { return m_rules.newestFirst; }
    void setNewestFirst(bool newestFirst);
    QString sortTitle() const;
    bool isEmpty() const { return m_filteredCount == 0; }
    QString emptyTitle() const { return m_empty.title; }
    QString emptyMessage() const { return m_empty.message; }
    bool offersClearFilters() const { return m_empty.offersClearFilters; }
    QString countText() const { return TasksView::taskCountText(m_filteredCount); }
    QString selectedID() const;
    TaskEditorModel *editor() const { return m_editor; }
    CreateTaskModel *createSheet() const { return m_create; }
    bool deleteAsked() const { return m_deleting; }
    QVariantMap texts() const;

    // Filters, week strip and order.
    Q_INVOKABLE void setDateFilter(int index);
    // Typed text (each keystroke): a date sets the range (false: kept as typed, range unchanged).
    Q_INVOKABLE bool setRangeStartText(const QString &text);
    Q_INVOKABLE bool setRangeEndText(const QString &text);
    Q_INVOKABLE void selectDay(int index);
    Q_INVOKABLE void showToday();
    Q_INVOKABLE void previousWeek();
    Q_INVOKABLE void nextWeek();
    Q_INVOKABLE void clearFilters();
    // Reads the clock again (the timeline's tick).
    Q_INVOKABLE void tick();

    // Rows and the detail panel.
    Q_INVOKABLE void select(const QString &taskID);
    // The panel of `taskID` closed by a click outside: the selection clears only if it is still that task.
    Q_INVOKABLE void panelClosed(const QString &taskID);
    Q_INVOKABLE void closePanel();
    Q_INVOKABLE void toggleCompletion(const QString &taskID);
    Q_INVOKABLE void edit(const QString &taskID);
    Q_INVOKABLE void askDelete(const QString &taskID);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    // From the context menu (the selection stays) or the panel (it closes).
    Q_INVOKABLE void openSourceNote(const QString &taskID, bool fromPanel);

    // Sheets.
    Q_INVOKABLE void showCreate();
    Q_INVOKABLE void closeCreate();
    Q_INVOKABLE void closeEditor();

    QCoro::Task<void> deleting();

Q_SIGNALS:
    void homeChanged();
    void changed();
    void sheetsChanged();
    // The source note of a task, for the main window to open.
    void openNoteRequested(QObject *note);

private:
    NoteTask *taskWithID(const QString &taskID) const;
    QList<TasksView::Task> allTasks() const;
    void watchHome();
    void rebuild();
    QCoro::Task<bool> saveEdit(QPointer<NoteTask> task, QString title, QString description,
                               std::optional<QDateTime> reminder, QString repeatRate);

    TasksScreenDependencies m_deps;
    QPointer<HomeViewModel> m_home;
    TasksView m_rules;
    QDateTime m_now;
    QTimer m_tick;
    TaskRowsModel *m_rows;
    QList<TasksView::Task> m_tasks;
    int m_filteredCount = 0;
    TasksView::EmptyState m_empty;
    QUuid m_selected;
    QPointer<NoteTask> m_deleting;
    QPointer<TaskEditorModel> m_editor;
    QPointer<CreateTaskModel> m_create;
    QList<QMetaObject::Connection> m_watches;
    std::optional<QString> m_typedRangeStart; // typed text that is not a usable date (yet)
    std::optional<QString> m_typedRangeEnd;
};
