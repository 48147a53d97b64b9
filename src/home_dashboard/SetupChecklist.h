#pragma once

#include "services/Permission.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class PermissionManaging;

// The four grants of the welcome page's "Get set up" card: their states as
// last read, a request of one, and what each row shows. States are only
// added or overwritten, never removed. Main thread.
class SetupChecklist : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the home pane's environment")
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int allowedCount READ allowedCount NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
public:
    // What a row's trailing control is.
    enum class Control { Progress, Allow, Allowed, OpenSettings };
    Q_ENUM(Control)

    SetupChecklist(PermissionManaging &manager, std::function<void()> registerForRemoteNotifications = {},
                   QObject *parent = nullptr);

    // Microphone, system audio, notifications, accessibility.
    static const QList<Permission> &permissions();

    std::optional<PermissionStatus> status(Permission permission) const;
    int allowedCount() const;
    static Control control(std::optional<PermissionStatus> status);
    // One map per permission: permission, symbol, title, message, control, controlText.
    QVariantList rows() const;
    QString title() const;
    // "%1$d of %2$d allowed".
    QString progressText() const;

    // Reads every state in turn; each answer shows as it arrives.
    QCoro::Task<void> refresh();
    // Asks for a grant not asked yet; any other state opens its settings.
    QCoro::Task<void> request(Permission permission);
    Q_INVOKABLE void requestRefresh();
    Q_INVOKABLE void requestPermission(int permission);

Q_SIGNALS:
    void changed();

private:
    void store(Permission permission, PermissionStatus status);

    PermissionManaging &m_manager;
    std::function<void()> m_registerForRemoteNotifications;
    QHash<Permission, PermissionStatus> m_statuses;
};
