/*
 * Moves through a fixed list of pages, reports the run to analytics, and reads and requests
 * permissions through a PermissionManaging. Page changes go through setCurrentIndex() and status
 * changes through storeStatus(), which signal only real changes. Reading and requesting are
 * coroutines: this object can be destroyed while they wait, so they check a lifetime guard before
 * touching members again.
 */
#include "onboarding/OnboardingViewModel.h"

#include "platform/async/LifetimeGuard.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "services/AnalyticsManager.h"
#include "services/L10n.h"
#include "services/SystemPermissionManager.h"

#include <stdexcept>

// m_permissions takes its fallback from m_ownedPermissions, so that member has to stay declared
// before it. A manager passed in is not owned and has to outlive its use here.
OnboardingViewModel::OnboardingViewModel(std::function<void()> onComplete,
                                         std::optional<QList<OnboardingPage>> pages,
                                         PermissionManaging *permissionManager, Track track, QObject *parent)
    : QObject(parent), m_pages(pages ? std::move(*pages) : OnboardingPage::defaultPages()),
      m_onComplete(std::move(onComplete)),
      m_ownedPermissions(permissionManager
                             ? nullptr
                             : std::make_unique<SystemPermissionManager>(JsonFileDefaults::standard())),
      m_permissions(permissionManager ? permissionManager : m_ownedPermissions.get()),
      m_track(std::move(track)) {
    // currentPage() indexes without a check, so page 0 has to exist; setCurrentIndex() then keeps
    // the index inside the list.
    if (m_pages.isEmpty()) {
        throw std::invalid_argument("the introduction needs at least one page");
    }
    if (!m_track) {
        m_track = [](const AnalyticsEvent &event) {
            AnalyticsManager::shared().track(event);
        };
    }
}

OnboardingViewModel::~OnboardingViewModel() = default;

void OnboardingViewModel::setCurrentIndex(int index) {
    if (index < 0 || index >= pageCount() || index == m_currentIndex) {
        return;
    }
    m_currentIndex = index;
    emit currentIndexChanged();
}

// Uses the same last-page test as goForward(), so the label matches what the button does: with
// seven pages, it changes at index 6.
QString OnboardingViewModel::primaryButtonTitle() const {
    return m_currentIndex + 1 == pageCount() ? L10n::text(QStringLiteral("onboarding.button.getStarted"))
                                             : L10n::text(QStringLiteral("landing.continue"));
}

// The start is reported before the first page view. Later calls report only the view, also for a
// page seen before.
void OnboardingViewModel::trackCurrentPage() {
    if (!m_trackedStart) {
        m_trackedStart = true;
        m_track(AnalyticsEvent::plain(AnalyticsEvent::Kind::OnboardingStarted));
    }
    m_track(AnalyticsEvent::onboardingStepViewed(m_currentIndex, currentPage().titleText.localized()));
}

void OnboardingViewModel::goForward() {
    if (m_currentIndex + 1 == pageCount()) {
        m_track(AnalyticsEvent::plain(AnalyticsEvent::Kind::OnboardingCompleted));
        if (m_onComplete) {
            m_onComplete();
        }
        return;
    }
    setCurrentIndex(m_currentIndex + 1);
}

// On the first page this asks for index -1, which setCurrentIndex() ignores.
void OnboardingViewModel::goBack() {
    setCurrentIndex(m_currentIndex - 1);
}

PermissionStatus OnboardingViewModel::permissionStatus(Permission permission) const {
    return m_statuses.value(permission, PermissionStatus::NotDetermined);
}

QVariant OnboardingViewModel::permissionInProgressVariant() const {
    return m_inProgress ? QVariant::fromValue(*m_inProgress) : QVariant();
}

// A first reading is stored and signalled even when it is NotDetermined, although
// permissionStatus() already returned that value for the absent entry.
void OnboardingViewModel::storeStatus(Permission permission, PermissionStatus status) {
    const auto found = m_statuses.constFind(permission);
    if (found != m_statuses.cend() && *found == status) {
        return;
    }
    m_statuses.insert(permission, status);
    emit permissionStatusesChanged();
}

void OnboardingViewModel::setInProgress(std::optional<Permission> permission) {
    if (m_inProgress != permission) {
        m_inProgress = permission;
        emit permissionInProgressChanged();
    }
}

QCoro::Task<void> OnboardingViewModel::refreshPermissionStatuses() {
    LifetimeGuard alive(this);
    // A copy, because the loop outlives each wait and the shown page may change meanwhile. Results
    // are stored by permission, so they stay right after a page change.
    const QList<OnboardingPermission> rows = currentPage().permissions;
    for (const OnboardingPermission &row : rows) {
        const std::optional<Permission> permission = row.permission();
        if (!permission) {
            continue;
        }
        auto reading = m_permissions->status(*permission);
        const PermissionStatus status = co_await std::move(reading);
        if (!alive) {
            co_return;
        }
        storeStatus(*permission, status);
    }
}

QCoro::Task<void> OnboardingViewModel::requestPermission(Permission permission) {
    const PermissionStatus known = permissionStatus(permission);
    if (known == PermissionStatus::Authorized) {
        co_return;
    }
    // The status is not updated here; a later refresh has to pick up what the user changes in the
    // settings.
    if (known == PermissionStatus::Denied) {
        m_permissions->openSettings(permission);
        co_return;
    }
    LifetimeGuard alive(this);
    // A notifications request runs without the progress mark, so it does not disable the buttons
    // of the other rows.
    const bool showsProgress = permission != Permission::Notifications;
    if (showsProgress) {
        setInProgress(permission);
    }
    auto requesting = m_permissions->request(permission);
    const PermissionStatus status = co_await std::move(requesting);
    if (!alive) {
        co_return;
    }
    // Stored before the progress mark is cleared, so the buttons are enabled again only once the
    // new status is in place.
    storeStatus(permission, status);
    if (showsProgress) {
        setInProgress(std::nullopt);
    }
}
