/*
 * Steps through a non-empty list of introduction pages, sends analytics events through a
 * replaceable function, and reads or requests permissions through a manager. Statuses arrive
 * asynchronously and are kept in one map, which both the view and the next request read. A refresh
 * therefore has to come first if a request is to know about an earlier grant or refusal.
 */
#include "onboarding/MacOnboardingViewModel.h"

#include "app/services/AnalyticsManager.h"
#include "app/services/L10n.h"
#include "app/services/SystemMacPermissionManager.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/defaults/JsonFileDefaults.h"

#include <stdexcept>

// An absent page list means the default pages, while a present but empty one is refused below. A
// manager passed in is borrowed and must outlive this object; otherwise one is created and owned
// here. The pointer is initialized from the owning member, so that member must stay declared
// before it.
MacOnboardingViewModel::MacOnboardingViewModel(std::function<void()> onComplete,
                                               std::optional<QList<MacOnboardingPage>> pages,
                                               MacPermissionManaging *permissionManager, Track track,
                                               QObject *parent)
    : QObject(parent), m_pages(pages ? std::move(*pages) : MacOnboardingPage::defaultPages()),
      m_onComplete(std::move(onComplete)),
      m_ownedPermissions(permissionManager
                             ? nullptr
                             : std::make_unique<SystemMacPermissionManager>(JsonFileDefaults::standard())),
      m_permissions(permissionManager ? permissionManager : m_ownedPermissions.get()),
      m_track(std::move(track)) {
    if (m_pages.isEmpty()) {
        throw std::invalid_argument("the introduction needs at least one page");
    }
    if (!m_track) {
        m_track = [](const AnalyticsEvent &event) {
            AnalyticsManager::shared().track(event);
        };
    }
}

MacOnboardingViewModel::~MacOnboardingViewModel() = default;

// Out-of-range indexes are ignored, which goBack relies on: from page 0 it passes -1 and nothing
// changes or is signalled.
void MacOnboardingViewModel::setCurrentIndex(int index) {
    if (index < 0 || index >= pageCount() || index == m_currentIndex) {
        return;
    }
    m_currentIndex = index;
    emit currentIndexChanged();
}

QString MacOnboardingViewModel::primaryButtonTitle() const {
    return m_currentIndex + 1 == pageCount() ? L10n::text(QStringLiteral("onboarding.button.getStarted"))
                                             : L10n::text(QStringLiteral("landing.continue"));
}

// Navigation does not call this, so the caller reports each page it shows. The start event goes
// out once per object, before the first page event.
void MacOnboardingViewModel::trackCurrentPage() {
    if (!m_trackedStart) {
        m_trackedStart = true;
        m_track(AnalyticsEvent::plain(AnalyticsEvent::Kind::OnboardingStarted));
    }
    m_track(AnalyticsEvent::onboardingStepViewed(m_currentIndex, currentPage().titleText.localized()));
}

void MacOnboardingViewModel::goForward() {
    if (m_currentIndex + 1 == pageCount()) {
        m_track(AnalyticsEvent::plain(AnalyticsEvent::Kind::OnboardingCompleted));
        if (m_onComplete) {
            m_onComplete();
        }
        return;
    }
    setCurrentIndex(m_currentIndex + 1);
}

void MacOnboardingViewModel::goBack() {
    setCurrentIndex(m_currentIndex - 1);
}

MacPermissionStatus MacOnboardingViewModel::permissionStatus(MacPermission permission) const {
    return m_statuses.value(permission, MacPermissionStatus::NotDetermined);
}

QVariant MacOnboardingViewModel::permissionInProgressVariant() const {
    return m_inProgress ? QVariant::fromValue(*m_inProgress) : QVariant();
}

// The first reading is stored and signalled even when it is NotDetermined, the value an absent
// entry already reads as; later equal readings are silent.
void MacOnboardingViewModel::storeStatus(MacPermission permission, MacPermissionStatus status) {
    const auto found = m_statuses.constFind(permission);
    if (found != m_statuses.cend() && *found == status) {
        return;
    }
    m_statuses.insert(permission, status);
    emit permissionStatusesChanged();
}

void MacOnboardingViewModel::setInProgress(std::optional<MacPermission> permission) {
    if (m_inProgress != permission) {
        m_inProgress = permission;
        emit permissionInProgressChanged();
    }
}

QCoro::Task<void> MacOnboardingViewModel::refreshPermissionStatuses() {
    LifetimeGuard alive(this);
    // The copy keeps the loop on the rows of the page that was current at the start, even if the
    // user moves on during an await.
    const QList<MacOnboardingPermission> rows = currentPage().permissions;
    for (const MacOnboardingPermission &row : rows) {
        const std::optional<MacPermission> permission = row.permission();
        if (!permission) {
            continue;
        }
        auto reading = m_permissions->status(*permission);
        const MacPermissionStatus status = co_await std::move(reading);
        // The object may have been destroyed during the await, so no member may be touched before
        // this check.
        if (!alive) {
            co_return;
        }
        storeStatus(*permission, status);
    }
}

QCoro::Task<void> MacOnboardingViewModel::requestPermission(MacPermission permission) {
    // Decides from the stored status, not a fresh reading. After the settings are opened the entry
    // stays Denied until a refresh stores something else.
    const MacPermissionStatus known = permissionStatus(permission);
    if (known == MacPermissionStatus::Authorized) {
        co_return;
    }
    if (known == MacPermissionStatus::Denied) {
        m_permissions->openSettings(permission);
        co_return;
    }
    LifetimeGuard alive(this);
    const bool showsProgress = permission != MacPermission::Notifications;
    if (showsProgress) {
        setInProgress(permission);
    }
    auto requesting = m_permissions->request(permission);
    const MacPermissionStatus status = co_await std::move(requesting);
    if (!alive) {
        co_return;
    }
    // Stored before progress is cleared, so whoever reacts to the end of progress already reads
    // the new status.
    storeStatus(permission, status);
    if (showsProgress) {
        setInProgress(std::nullopt);
    }
}
