#pragma once

#include "onboarding/OnboardingPage.h"
#include "services/PermissionManaging.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class AnalyticsEvent;

// The first-run introduction: the shown page, the statuses of the
// permissions its pages ask for, the requests, the analytics of the run and
// the hand-over when the user finishes. Main thread only.
class OnboardingViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)
    Q_PROPERTY(QString primaryButtonTitle READ primaryButtonTitle NOTIFY currentIndexChanged)
    Q_PROPERTY(
        QVariant permissionInProgress READ permissionInProgressVariant NOTIFY permissionInProgressChanged)

public:
    using Track = std::function<void(const AnalyticsEvent &)>;

    // No `pages`: the standard pages (an empty list is refused with
    // std::invalid_argument). No permission manager: the system one over the
    // standard defaults. No `track`: the shared analytics.
    OnboardingViewModel(std::function<void()> onComplete,
                        std::optional<QList<OnboardingPage>> pages = std::nullopt,
                        PermissionManaging *permissionManager = nullptr, Track track = {},
                        QObject *parent = nullptr);
    ~OnboardingViewModel() override;

    const QList<OnboardingPage> &pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }
    const OnboardingPage &currentPage() const { return m_pages[m_currentIndex]; }
    int currentIndex() const { return m_currentIndex; }
    // The page indicator's jump; an index outside the pages is ignored.
    void setCurrentIndex(int index);
    const QHash<Permission, PermissionStatus> &permissionStatuses() const { return m_statuses; }
    std::optional<Permission> permissionInProgress() const { return m_inProgress; }

    // "Get started" on the last page, "Continue" before it.
    QString primaryButtonTitle() const;
    // Reports the start of the run (once) and the view of the shown page.
    Q_INVOKABLE void trackCurrentPage();
    // Next page; on the last one, reports the completion and hands over.
    Q_INVOKABLE void goForward();
    Q_INVOKABLE void goBack();
    // The last known status; not determined when none is known.
    Q_INVOKABLE PermissionStatus permissionStatus(Permission permission) const;
    // Re-reads the statuses of the shown page's permissions, one after another.
    QCoro::Task<void> refreshPermissionStatuses();
    // Allowed: nothing; refused: opens its settings; not asked yet: asks.
    QCoro::Task<void> requestPermission(Permission permission);

Q_SIGNALS:
    void currentIndexChanged();
    void permissionStatusesChanged();
    void permissionInProgressChanged();

private:
    QVariant permissionInProgressVariant() const;
    void storeStatus(Permission permission, PermissionStatus status);
    void setInProgress(std::optional<Permission> permission);

    QList<OnboardingPage> m_pages;
    std::function<void()> m_onComplete;
    std::unique_ptr<PermissionManaging> m_ownedPermissions;
    PermissionManaging *m_permissions;
    Track m_track;
    int m_currentIndex = 0;
    QHash<Permission, PermissionStatus> m_statuses;
    std::optional<Permission> m_inProgress;
    bool m_trackedStart = false;
};
