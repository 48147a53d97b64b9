/*
 * Drives the settings window: it reads and requests permissions, loads the account's details,
 * saves preference switches and ends the session. The operations are coroutines, so after each
 * wait they check that the view model still exists before touching a member. The busy flag keeps
 * loading, saving and signing out from overlapping, and every path that sets it clears it again
 * while the object lives. Account results are accepted only if the same user is still signed in,
 * and applyDetails() then updates both the visible details and the defaults.
 */
#include "settings/SettingsViewModel.h"

#include "account/AuthTokenStore.h"
#include "account/DefaultsSessionStore.h"
#include "account/UserRepository.h"
#include "backend/APIError.h"
#include "backend/APIService.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/core/AppNotices.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "services/AnalyticsManager.h"
#include "services/L10n.h"
#include "services/SystemPermissionManager.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Keys for the single switches. applyDetails() writes them and accountKeys() lists them for
// removal, so a new one belongs in both places.
const QString titleKey = QStringLiteral("auto_generate_title");
const QString summaryKey = QStringLiteral("auto_generate_summary");
const QString tasksKey = QStringLiteral("auto_generate_tasks");
const QString tagsKey = QStringLiteral("auto_generate_tags");
const QString liveKey = QStringLiteral("live_transcription_enabled_user");

// The text of a failure; the generic text when it has none of its own.
QString describe(const std::exception_ptr &failure) {
    // Stays empty for exceptions that are not an AppError and for an AppError without text; both
    // then get the generic message.
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        text = error.localizedDescription();
    } catch (...) {
    }
    return text.isEmpty() ? L10n::text(QStringLiteral("error.generic"),
                                       QStringLiteral("Something went wrong. Please try again."))
                          : text;
}

// The default way to end a session, used when the constructor gets no other. Path, method and
// decoder are locals of the coroutine, so they stay alive until the reply is in.
QCoro::Task<SessionEndResponse> endSessionOnBackend(bool deleteAccount) {
    const QString path = deleteAccount ? QStringLiteral("users/account") : QStringLiteral("auth/logout");
    const QByteArray method = deleteAccount ? QByteArrayLiteral("DELETE") : QByteArrayLiteral("POST");
    const Decoder<SessionEndResponse> decode = SessionEndResponse::decoder(&SessionEndData::fromJson);
    auto ending = APIService::shared().request<SessionEndResponse>(path, method, std::nullopt, decode);
    SessionEndResponse response = co_await std::move(ending);
    co_return response;
}

} // namespace

// Starts from all five current switches, so changing one leaves the other four as they were.
UpdateUserRequestDraft UpdateUserRequestDraft::from(const UserDetailsData &details) {
    return {details.autoGenerateTitle, details.autoGenerateSummary, details.autoGenerateTasks,
            details.autoGenerateTags, details.liveTranscriptionEnabled};
}

void UpdateUserRequestDraft::set(Field field, bool value) {
    switch (field) {
    case Field::title:
        title = value;
        return;
    case Field::summary:
        summary = value;
        return;
    case Field::tasks:
        tasks = value;
        return;
    case Field::tags:
        tags = value;
        return;
    case Field::live:
        live = value;
        return;
    }
}

// Everything tied to the account that signOut() removes from the defaults. A key left out would
// stay behind for the next user.
const QStringList &SettingsViewModel::accountKeys() {
    static const QStringList keys = {detailsKey,
                                     QStringLiteral("user_name"),
                                     QStringLiteral("user_email"),
                                     titleKey,
                                     summaryKey,
                                     tasksKey,
                                     tagsKey,
                                     liveKey};
    return keys;
}

// A null argument selects a built-in object that this one owns; a repository, permission manager
// or defaults passed in remains the caller's and must outlive the view model. Members are
// initialised in the order the class declares them, so m_defaults has to come before
// m_ownedPermissions, and each owned object before the pointer taken from it.
SettingsViewModel::SettingsViewModel(UserRepositoryProtocol *repository, Defaults *defaults,
                                     PermissionManaging *permissionManager, EndSession endSession,
                                     SettingsEnvironment environment, QObject *parent)
    : QObject(parent),
      m_ownedRepository(repository ? nullptr : std::make_unique<UserRepository>(APIService::shared())),
      m_repository(repository ? repository : m_ownedRepository.get()),
      m_defaults(defaults ? *defaults : JsonFileDefaults::standard()),
      m_ownedPermissions(permissionManager ? nullptr : std::make_unique<SystemPermissionManager>(m_defaults)),
      m_permissionManager(permissionManager ? permissionManager : m_ownedPermissions.get()),
      m_endSession(endSession ? std::move(endSession) : EndSession(&endSessionOnBackend)),
      m_environment(std::move(environment)) {
    // Empty hooks are filled once here, so the rest of the code calls them without a test.
    if (!m_environment.track) {
        m_environment.track = [](const AnalyticsEvent &event) {
            AnalyticsManager::shared().track(event);
        };
    }
    if (!m_environment.postAccountChanged) {
        m_environment.postAccountChanged = [] {
            AppNotices::instance().post(AppNotices::RemoteAccountChanged);
        };
    }
    if (!m_environment.registerForRemoteNotifications) {
        // This desktop has no push service to register with.
        m_environment.registerForRemoteNotifications = [] {
        };
    }
}

// Defined here because deleting the owned repository and permission manager needs their complete
// types.
SettingsViewModel::~SettingsViewModel() = default;

void SettingsViewModel::setError(const std::optional<QString> &error) {
    if (m_error != error) {
        m_error = error;
        emit errorChanged();
    }
}

void SettingsViewModel::setBusy(bool busy) {
    if (m_isBusy != busy) {
        m_isBusy = busy;
        emit isBusyChanged();
    }
}

void SettingsViewModel::setDetails(std::optional<UserDetailsData> details) {
    if (m_details != details) {
        m_details = std::move(details);
        emit detailsChanged();
    }
}

// Emits even when the status is unchanged.
void SettingsViewModel::storePermission(Permission permission, PermissionStatus status) {
    m_permissions.insert(permission, status);
    emit permissionsChanged();
}

// Reads the store on each call rather than keeping the id, which is how the coroutines notice an
// account change during a wait.
std::optional<qint64> SettingsViewModel::signedInUser() const {
    return DefaultsSessionStore(m_defaults).userID();
}

// The same switches are stored twice, inside the encoded details and under their own keys, so both
// must be written together.
void SettingsViewModel::applyDetails(const UserDetailsData &details) {
    setDetails(details);
    m_defaults.set(detailsKey, details.encodedSorted());
    m_defaults.set(titleKey, details.autoGenerateTitle);
    m_defaults.set(summaryKey, details.autoGenerateSummary);
    m_defaults.set(tasksKey, details.autoGenerateTasks);
    m_defaults.set(tagsKey, details.autoGenerateTags);
    m_defaults.set(liveKey, details.liveTranscriptionEnabled);
}

// Reads the grants one after another and publishes each as it arrives, so a slow answer delays
// only those behind it.
QCoro::Task<void> SettingsViewModel::refreshPermissions() {
    LifetimeGuard alive(this);
    for (Permission permission : {Permission::Microphone, Permission::SystemAudio, Permission::Notifications,
                                  Permission::Accessibility}) {
        auto reading = m_permissionManager->status(permission);
        const PermissionStatus status = co_await std::move(reading);
        // The window may have closed during the wait; going on would use a destroyed object.
        if (!alive) {
            co_return;
        }
        storePermission(permission, status);
    }
}

QCoro::Task<void> SettingsViewModel::handlePermission(Permission permission) {
    LifetimeGuard alive(this);
    auto reading = m_permissionManager->status(permission);
    const PermissionStatus current = co_await std::move(reading);
    if (!alive) {
        co_return;
    }
    // Only an undetermined grant can be requested; for a granted or denied one the settings are
    // opened and the stored status stays as it is.
    if (current != PermissionStatus::NotDetermined) {
        m_permissionManager->openSettings(permission);
        co_return;
    }
    auto requesting = m_permissionManager->request(permission);
    const PermissionStatus status = co_await std::move(requesting);
    if (!alive) {
        co_return;
    }
    storePermission(permission, status);
    // The request's own answer decides: a notification grant that was missing and now reads as
    // authorized leads to registration, a denied one does not.
    if (permission == Permission::Notifications && status == PermissionStatus::Authorized) {
        m_environment.registerForRemoteNotifications();
    }
}

// Permissions are refreshed first, even with nobody signed in or another operation running, since
// they do not depend on the account.
QCoro::Task<void> SettingsViewModel::load() {
    LifetimeGuard alive(this);
    auto refreshing = refreshPermissions();
    co_await std::move(refreshing);
    // Busy is tested after the wait because a save or sign-out may have started during it.
    if (!alive || m_isBusy) {
        co_return;
    }
    const std::optional<qint64> user = signedInUser();
    // Signed out: details and error of an earlier account are cleared without a request.
    if (!user) {
        setDetails(std::nullopt);
        setError(std::nullopt);
        co_return;
    }
    setBusy(true);
    setError(std::nullopt);
    std::optional<UserDetailsResponse> response;
    try {
        auto fetching = m_repository->fetchUserDetails();
        response = co_await std::move(fetching);
    } catch (...) {
        // The exception can arrive after destruction too, so the members are guarded here as well.
        if (alive) {
            setError(describe(std::current_exception()));
            setBusy(false);
        }
        co_return;
    }
    if (!alive) {
        co_return;
    }
    // The user may have changed during the fetch. A reply for the former user, its error included,
    // is then dropped, and so is a successful reply that carries another user's id.
    if (signedInUser() == user) {
        if (!response->success || !response->data) {
            setError(response->message);
        } else if (response->data->userId == *user) {
            applyDetails(*response->data);
        }
    }
    setBusy(false);
}

// Does nothing while busy, before details are loaded, or when they belong to a user other than the
// one signed in. The visible switch changes only once the backend confirms, so a failed save needs
// no rollback.
QCoro::Task<void> SettingsViewModel::setPreference(UpdateUserRequestDraft::Field field, bool value) {
    if (m_isBusy || !m_details) {
        co_return;
    }
    const std::optional<qint64> user = signedInUser();
    if (!user || *user != m_details->userId) {
        co_return;
    }
    LifetimeGuard alive(this);
    setBusy(true);
    setError(std::nullopt);
    const UserDetailsData before = *m_details;
    UpdateUserRequestDraft draft = UpdateUserRequestDraft::from(before);
    draft.set(field, value);
    // The request carries the name and all five switches, not just the changed one. With title on
    // and the rest off, switching summary on sends title and summary as true and the other three
    // as false.
    UpdateUserRequest request;
    request.fullName = before.fullName;
    request.autoGenerateTitle = draft.title;
    request.autoGenerateSummary = draft.summary;
    request.autoGenerateTasks = draft.tasks;
    request.autoGenerateTags = draft.tags;
    request.liveTranscriptionEnabled = draft.live;
    request.notifyToken = m_defaults.string(deviceTokenKey);
    std::optional<UpdateUserResponse> response;
    try {
        auto saving = m_repository->updateUser(request);
        response = co_await std::move(saving);
    } catch (...) {
        if (alive) {
            setError(describe(std::current_exception()));
            setBusy(false);
        }
        co_return;
    }
    if (!alive) {
        co_return;
    }
    // Another account is active now, so the result is neither stored nor shown, but busy must
    // still be cleared.
    if (signedInUser() != user) {
        setBusy(false);
        co_return;
    }
    if (response->success && response->data) {
        // Copies the earlier details so that fields not taken from the reply keep their values.
        // The switches come from the reply, so the backend's values win over the requested one.
        UserDetailsData saved = before;
        saved.userId = *user;
        saved.fullName = response->data->fullName;
        saved.email = response->data->email;
        saved.autoGenerateTitle = response->data->autoGenerateTitle;
        saved.autoGenerateSummary = response->data->autoGenerateSummary;
        saved.liveTranscriptionEnabled = response->data->liveTranscriptionEnabled;
        saved.autoGenerateTasks = response->data->autoGenerateTasks;
        saved.autoGenerateTags = response->data->autoGenerateTags;
        applyDetails(saved);
        // Comes after applyDetails(), so listeners find the new values already in the defaults.
        m_environment.postAccountChanged();
    } else {
        setError(response->message);
    }
    setBusy(false);
}

// Gets the backend's own words for a refused sign-out. A body of {"message": "No"} gives "No"; one
// that is not an object or has no text message gives the invalid-response text. Other failures
// give nullopt, and signOut() then uses describe().
std::optional<QString> SettingsViewModel::refusalText(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const APIError &error) {
        if (error.kind() != APIError::Kind::responseError || !error.data()) {
            return std::nullopt;
        }
        const QJsonDocument body = QJsonDocument::fromJson(*error.data());
        const QJsonValue message = body.object().value(QStringLiteral("message"));
        if (body.isObject() && message.isString()) {
            return message.toString();
        }
        return L10n::text(QStringLiteral("networkError.invalidResponse"));
    } catch (...) {
        return std::nullopt;
    }
}

// Returns true only after the backend has confirmed. On refusal or failure the stored account and
// token are left alone, so the user stays signed in and can try again.
QCoro::Task<bool> SettingsViewModel::signOut(bool deleteAccount) {
    if (m_isBusy) {
        co_return false;
    }
    LifetimeGuard alive(this);
    setBusy(true);
    setError(std::nullopt);
    std::optional<SessionEndResponse> response;
    try {
        auto ending = m_endSession(deleteAccount);
        response = co_await std::move(ending);
    } catch (...) {
        if (alive) {
            const std::exception_ptr failure = std::current_exception();
            setError(refusalText(failure).value_or(describe(failure)));
            setBusy(false);
        }
        co_return false;
    }
    if (!alive) {
        co_return false;
    }
    if (!response->success) {
        setError(response->message);
        setBusy(false);
        co_return false;
    }
    if (!deleteAccount) {
        // Only a plain sign-out is tracked as a logout; a deletion is not.
        m_environment.track(AnalyticsEvent::plain(AnalyticsEvent::Kind::UserLoggedOut));
    }
    for (const QString &key : accountKeys()) {
        m_defaults.remove(key);
    }
    AuthTokenStore tokens = AuthTokenStore::forDefaults(m_defaults);
    // A successful reply may come without data; the old token is then cleared instead of replaced.
    if (response->data) {
        tokens.saveToken(response->data->token);
    } else {
        tokens.clearToken();
    }
    // Details go before busy, so whoever reacts to the end of the operation already sees no
    // account.
    setDetails(std::nullopt);
    setBusy(false);
    co_return true;
}
