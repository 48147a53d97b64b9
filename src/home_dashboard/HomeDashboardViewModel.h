#pragma once

#include "home_dashboard/DashboardRows.h"
#include "main_window/RootViewModel.h"
#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class HomeDashboardEnvironment;
class HomeViewModel;

// The home dashboard of a library with notes: greeting and date, the ask
// box, the starred notes and the tasks due soon, the recent notes by day, and
// the capture actions. Everything is derived from the root's home model with
// the current time in the user's time zone, again whenever the model changes
// and when the hour or the day turns. Clicks go to the root (notes, capture
// sheets) or switch the destination of the home model. Main thread.
class HomeDashboardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RootViewModel *root READ root WRITE setRoot NOTIFY rootChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(bool showsAskBox READ showsAskBox NOTIFY changed)
    Q_PROPERTY(bool sessionExpired READ sessionExpired NOTIFY changed)
    Q_PROPERTY(bool showsStarred READ showsStarred NOTIFY changed)
    Q_PROPERTY(bool showsDueSoon READ showsDueSoon NOTIFY changed)
    Q_PROPERTY(bool showsStarredArea READ showsStarredArea NOTIFY changed)
    Q_PROPERTY(bool showsRecent READ showsRecent NOTIFY changed)
    Q_PROPERTY(bool dueBusy READ dueBusy NOTIFY changed)
    Q_PROPERTY(DashboardRows *recentRows READ recentRows CONSTANT)
    Q_PROPERTY(DashboardRows *starredCards READ starredCards CONSTANT)
    Q_PROPERTY(DashboardRows *dueRows READ dueRows CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QVariantList captureButtons READ captureButtons CONSTANT)

public:
    explicit HomeDashboardViewModel(QObject *parent = nullptr);
    ~HomeDashboardViewModel() override;

    RootViewModel *root() const { return m_root; }
    void setRoot(RootViewModel *root);

    QString greeting() const;
    // Full weekday, full month name and day number in the user's locale.
    QString dateText() const;
    // A configuration at hand that leaves Ask AI on and turns the home ask box on.
    bool showsAskBox() const;
    bool sessionExpired() const;
    bool showsStarred() const { return m_starred->count() > 0; }
    bool showsDueSoon() const { return m_due->count() > 0; }
    bool showsStarredArea() const { return showsStarred() || showsDueSoon(); }
    bool showsRecent() const { return m_recent->count() > 0; }
    bool dueBusy() const;

    // Recent notes: "header" rows (a day's title) and "note" rows; a note row's
    // upload line is "uploadState" ("none", "uploading", "waiting", "retry"),
    // "uploadFraction" (-1 without a bar), "uploadText" and "uploadSymbol".
    DashboardRows *recentRows() const { return m_recent; }
    DashboardRows *starredCards() const { return m_starred; }
    DashboardRows *dueRows() const { return m_due; }
    QVariantMap texts() const;
    // The capture bar's four buttons: key, title, symbol, prominent.
    QVariantList captureButtons() const;

    // Of layouts offered in order, the first whose width fits `available`
    // (the last when none does).
    static int firstFitting(const QList<qreal> &widths, qreal available);
    // The same for QML, with the widths as numbers of a list.
    Q_INVOKABLE int fitting(const QVariantList &widths, qreal available) const;

    // ---- actions ----------------------------------------------------------------
    // The ask box: to Ask AI without a question.
    Q_INVOKABLE void ask();
    // A suggestion chip: its question waits for the Ask AI page, then to Ask AI.
    Q_INVOKABLE void askSuggestion(const QString &question);
    Q_INVOKABLE void showAllNotes();
    Q_INVOKABLE void showStarred();
    Q_INVOKABLE void showTasks();
    Q_INVOKABLE void openNote(QObject *note);
    Q_INVOKABLE void togglePlayback(QObject *note);
    Q_INVOKABLE void toggleTask(QObject *task);
    // The capture bar's button by key: "meeting", "voiceNote", "newNote", "importAudio".
    Q_INVOKABLE void capture(const QString &key);

Q_SIGNALS:
    void rootChanged();
    void changed();

private Q_SLOTS:
    // A field of a shown note or task changed: one update after the current event.
    void shownFieldChanged();
    void updateRecent();

private:
    HomeViewModel *home() const;
    void update();
    // Follows every field of the shown notes and tasks (edits keep the same objects).
    void watchShown(const QList<QObject *> &shown);
    void updateStarred();
    void updateDue();
    QCoro::Task<void> watchTime(CancelToken cancel);
    // The hour of the current time in the user's zone: the greeting and the day groups follow it.
    QDateTime currentHour() const;

    HomeDashboardEnvironment &m_environment;
    QPointer<RootViewModel> m_root;
    DashboardRows *m_recent;
    DashboardRows *m_starred;
    DashboardRows *m_due;
    QDateTime m_shownHour;
    CancelToken m_watch;
    QList<QMetaObject::Connection> m_fieldConnections;
    // The root's upload registry and network monitor: they redraw the recent rows' upload lines.
    QList<QMetaObject::Connection> m_statusConnections;
    bool m_updateQueued = false;
};
