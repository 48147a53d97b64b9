#pragma once

#include "RootFixture.h"

#include "home_dashboard/HomeDashboardEnvironment.h"
#include "home_dashboard/HomeDashboardScreens.h"
#include "library/Note.h"
#include "library/NoteTask.h"
#include "platform/async/ManualClock.h"
#include "platform/defaults/MemoryDefaults.h"
#include "services/FakePermissionManager.h"

#include <QObject>

// Meeting detection as the welcome page sees it: one switch.
class FakeMeetingDetection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
public:
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) {
        if (enabled != m_enabled) {
            m_enabled = enabled;
            Q_EMIT enabledChanged();
        }
    }
Q_SIGNALS:
    void enabledChanged();

private:
    bool m_enabled = true;
};

// The dictation session's shortcut: 0 the Fn key, 1 the right Option key.
class FakeDictation : public QObject {
    Q_OBJECT
    Q_PROPERTY(int shortcutKey READ shortcutKey WRITE setShortcutKey NOTIFY settingsChanged)
public:
    int shortcutKey() const { return m_key; }
    void setShortcutKey(int key) {
        m_key = key;
        Q_EMIT settingsChanged();
    }
Q_SIGNALS:
    void settingsChanged();

private:
    int m_key = 0;
};

// The root and home models of the main window's tests (account 42, a local
// test server, a manual clock in UTC) with the home pane's environment over
// fakes: its own ticker, a configuration switch, fake permissions, meeting
// detection and dictation, and memory defaults.
class DashboardFixture : public RootFixture {
protected:
    DashboardFixture() {
        HomeDashboardScreens::registerRoutes(routes);
        HomeDashboardEnvironment::Services services;
        services.clock = &clock;
        services.ticker = &ticks;
        services.timeZone = QTimeZone::utc();
        services.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        services.config = [this] {
            return config;
        };
        services.permissions = &permissions;
        services.registerForRemoteNotifications = [this] {
            ++remoteRegistrations;
        };
        services.meetingDetection = [this]() -> QObject * {
            return &detection;
        };
        services.dictation = [this]() -> QObject * {
            return &dictation;
        };
        services.openDictationSettings = [this] {
            ++dictationSettingsOpened;
        };
        services.openUrl = [this](const QUrl &url) {
            openedUrls.append(url);
        };
        services.defaults = &paneDefaults;
        services.storeUrl = QUrl(QStringLiteral("https://apps.example.test/app/corvane?id=42"));
        HomeDashboardEnvironment::shared().configure(std::move(services));
    }
    ~DashboardFixture() override { HomeDashboardEnvironment::shared().configure({}); }

    // Sets the clock to `hours`:`minutes` UTC on the fixture's day.
    void setTime(int hours, int minutes = 0) {
        clock.setNow(QDateTime(QDate(2026, 1, 1), QTime(hours, minutes), Qt::UTC));
    }
    // A note last edited `hoursAgo` before now.
    Note *recentNote(const QString &title, double hoursAgo) {
        Note *n = note(title, 0);
        const QDateTime when = clock.now().addSecs(qint64(-hoursAgo * 3600));
        n->setTimestamp(when);
        n->setLastEdited(when);
        return n;
    }
    // An open task of `owner` reminding `hoursFromNow` after now.
    NoteTask *dueTask(Note *owner, const QString &title, double hoursFromNow) {
        NoteTask *t = task(owner, title, 0);
        t->setReminderTime(clock.now().addSecs(qint64(hoursFromNow * 3600)));
        return t;
    }
    // Saves the store and waits until the home model shows the library again.
    void reload() {
        store->save();
        model->reloadFromLibrary();
        ASSERT_TRUE(waitUntil([&] { return !model->isRefreshing() && model->hasLoaded(); }));
    }
    static std::optional<ConfigList> askBoxConfig(std::optional<QString> askAi, std::optional<QString> homeAskAi) {
        ConfigList list;
        list.askAiEnabled = std::move(askAi);
        list.homeAskAiEnabled = std::move(homeAskAi);
        return list;
    }

    ManualClock ticks;
    std::optional<ConfigList> config = askBoxConfig(std::nullopt, QStringLiteral("true"));
    FakePermissionManager permissions;
    FakeMeetingDetection detection;
    FakeDictation dictation;
    MemoryDefaults paneDefaults;
    int remoteRegistrations = 0;
    int dictationSettingsOpened = 0;
    QList<QUrl> openedUrls;
};
