#pragma once

#include "platform/async/CancelToken.h"
#include "platform/async/Clock.h"
#include "platform/async/Sleeper.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/notifications/NotificationPresenter.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

// The local notification centre of a desktop without a scheduling service:
// pending requests live in a JSON file in the product data folder (so they
// survive restarts) and fire from a wait on the injected clock while the app
// runs; the presenter shows them. A request whose moment passed while the app
// was not running is dropped when the file is read (never shown late); a
// repeating one moves on to its next moment.
//
// Calendar triggers are read in the time zone of zone() (the system's, unless
// pinned): see DateComponents::nextDate for daylight-saving gaps and repeats.
//
// A one-shot calendar request whose minute is the current one fires at once,
// so each one that was shown is remembered (delivered.json beside the pending
// file, for a day): adding it again with the same identifier and the same
// moment never shows it a second time.
class LocalNotificationCenter : public NotificationCenter {
    Q_OBJECT
public:
    // `zone` pins the time zone (tests); by default the system's is read each time.
    LocalNotificationCenter(NotificationPresenter &presenter, Clock &clock, Sleeper &sleeper,
                            QString storePath = defaultStorePath(),
                            std::optional<QTimeZone> zone = std::nullopt, QObject *parent = nullptr);
    ~LocalNotificationCenter() override;

    // <product data>/Notifications/pending.json
    static QString defaultStorePath();

    QCoro::Task<bool> isAuthorized() override;
    QCoro::Task<QList<NotificationRequest>> pendingRequests() override;
    void removePendingRequests(const QStringList &identifiers) override;
    QCoro::Task<void> add(NotificationRequest request) override;
    void setCategories(const QList<NotificationCategory> &categories) override;

    QTimeZone zone() const;
    // When a pending request fires next; invalid when it is not pending.
    QDateTime nextFireDate(const QString &identifier) const;

    // The longest single wait: the wait is renewed at least this often, so a
    // suspended computer or a changed clock delays a reminder by at most this.
    static constexpr std::chrono::milliseconds kLongestWait{60'000};

private:
    struct Pending {
        NotificationRequest request;
        QDateTime fireDate; // UTC
    };
    // A one-shot calendar request that was shown.
    struct Delivered {
        QString identifier;
        DateComponents components;
        QDateTime shownAt; // UTC; forgotten a day later
    };

    void load();
    bool store() const;
    void loadDelivered();
    void storeDelivered() const;
    QString deliveredPath() const;
    bool wasDelivered(const NotificationRequest &request) const;
    void rememberDelivered(const QList<Pending> &shown, const QDateTime &now);
    void arm();
    QCoro::Task<void> waitForNext(CancelToken cancel);
    void fireDue();
    void present(const NotificationRequest &request);
    std::optional<QDateTime> firstFireDate(const NotificationRequest &request, const QDateTime &now) const;

    NotificationPresenter &m_presenter;
    Clock &m_clock;
    Sleeper &m_sleeper;
    QString m_storePath;
    std::optional<QTimeZone> m_zone;
    QList<Pending> m_pending;
    QList<Delivered> m_delivered;
    QList<NotificationCategory> m_categories;
    CancelToken m_wait;
};
