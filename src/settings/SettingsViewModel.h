#pragma once

#include "account/UserDetailsData.h"
#include "services/PermissionManaging.h"
#include "settings/SessionEndData.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class AnalyticsEvent;
class Defaults;
class UserRepositoryProtocol;

// The five AI preferences a user edits one at a time.
struct UpdateUserRequestDraft {
    enum class Field { title, summary, tasks, tags, live };

    bool title = false;
    bool summary = false;
    bool tasks = false;
    bool tags = false;
    bool live = false;

    static UpdateUserRequestDraft from(const UserDetailsData &details);
    void set(Field field, bool value);
};

// What the settings model reaches outside the backend, the defaults and the
// permissions; an empty function takes the app's own.
struct SettingsEnvironment {
    std::function<void(const AnalyticsEvent &)> track;
    std::function<void()> postAccountChanged;
    // Push registration after notifications were allowed.
    std::function<void()> registerForRemoteNotifications;
};

// The model of the settings window: the signed-in user's profile and AI
// preferences, the permission statuses, sign-out and account deletion.
// Main thread only.
//
// One backend operation at a time (`isBusy`); a load or save compares the
// signed-in user id before and after its request and drops an answer that
// arrives for another account.
class SettingsViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString error READ errorText WRITE setErrorText NOTIFY errorChanged)
    Q_PROPERTY(bool hasDetails READ hasDetails NOTIFY detailsChanged)

public:
    // Signs out (false) or deletes the account (true) on the backend.
    using EndSession = std::function<QCoro::Task<SessionEndResponse>(bool deleteAccount)>;

    // Null or empty arguments take the app's own: the user repository over the
    // shared backend client, the standard defaults, the system permissions and
    // POST "auth/logout" / DELETE "users/account".
    SettingsViewModel(UserRepositoryProtocol *repository = nullptr, Defaults *defaults = nullptr,
                      PermissionManaging *permissionManager = nullptr, EndSession endSession = {},
                      SettingsEnvironment environment = {}, QObject *parent = nullptr);
    ~SettingsViewModel() override;

    const std::optional<UserDetailsData> &details() const { return m_details; }
    bool hasDetails() const { return m_details.has_value(); }
    bool isBusy() const { return m_isBusy; }
    std::optional<QString> error() const { return m_error; }
    void setError(const std::optional<QString> &error);
    const QHash<Permission, PermissionStatus> &permissions() const { return m_permissions; }

    // Refreshes the permissions, then reads the profile of the signed-in user.
    QCoro::Task<void> load();
    QCoro::Task<void> refreshPermissions();
    // Asks for a permission never asked; opens the settings of any other.
    QCoro::Task<void> handlePermission(Permission permission);
    // Saves one AI preference; the published profile changes only when the
    // backend accepts it.
    QCoro::Task<void> setPreference(UpdateUserRequestDraft::Field field, bool value);
    // True when the backend accepted and the account's cached keys and token were replaced.
    QCoro::Task<bool> signOut(bool deleteAccount);
    // Publishes `details` and caches it with its five preferences.
    void applyDetails(const UserDetailsData &details);

    static inline const QString detailsKey = QStringLiteral("user_details_data");
    static inline const QString deviceTokenKey = QStringLiteral("device_token");
    // Removed by a sign-out or deletion, in this order.
    static const QStringList &accountKeys();

Q_SIGNALS:
    void detailsChanged();
    void isBusyChanged();
    void errorChanged();
    void permissionsChanged();

private:
    QString errorText() const { return m_error.value_or(QString()); }
    void setErrorText(const QString &text) { setError(text.isEmpty() ? std::nullopt : std::optional(text)); }
    void setBusy(bool busy);
    void setDetails(std::optional<UserDetailsData> details);
    void storePermission(Permission permission, PermissionStatus status);
    std::optional<qint64> signedInUser() const;
    static std::optional<QString> refusalText(const std::exception_ptr &failure);

    std::unique_ptr<UserRepositoryProtocol> m_ownedRepository;
    UserRepositoryProtocol *m_repository;
    Defaults &m_defaults;
    std::unique_ptr<PermissionManaging> m_ownedPermissions;
    PermissionManaging *m_permissionManager;
    EndSession m_endSession;
    SettingsEnvironment m_environment;

    std::optional<UserDetailsData> m_details;
    bool m_isBusy = false;
    std::optional<QString> m_error;
    QHash<Permission, PermissionStatus> m_permissions;
};
