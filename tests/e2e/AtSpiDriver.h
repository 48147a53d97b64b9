#pragma once

#include <QDBusMessage>
#include <QList>
#include <QRect>
#include <QString>
#include <QVariant>
#include <optional>

// Reads and works another process's user interface through the AT-SPI
// accessibility bus, as a screen reader does: the elements on screen with
// their role, name, text and place, and clicks on them as a user does.
// Calls block the calling thread; the application must be another process.
class AtSpiDriver {
public:
    struct Element {
        QString service;
        QString path;
        quint32 role = 0;
        QString name;  // the accessible name (a static text's text)
        QString text;  // the Text interface's content, for text fields and unnamed elements
        QRect extents; // on the screen

        // The name, or the text when there is no name.
        QString visibleText() const { return name.isEmpty() ? text : name; }
    };

    // AtspiRole numbers the callers tell apart.
    static constexpr quint32 kRoleList = 31;
    static constexpr quint32 kRolePushButton = 43;
    static constexpr quint32 kRoleHeading = 83;
    static constexpr quint32 kRoleLink = 88;

    explicit AtSpiDriver(qint64 pid);
    ~AtSpiDriver();
    AtSpiDriver(const AtSpiDriver &) = delete;
    AtSpiDriver &operator=(const AtSpiDriver &) = delete;

    // Whether the accessibility bus answers and the process has registered
    // its application on it.
    bool applicationFound();

    // Every element of the application's windows that is showing, in tree
    // order. Subtrees that are not showing are left out.
    QList<Element> showing();

    // Clicks the centre of the element's extents with the pointer of the X
    // server (xdotool, through XTest). False when the click could not be sent.
    static bool click(const Element &element);

    // One line per element ("role 'name' 'text'"), for failure messages.
    static QString describe(const QList<Element> &elements);

private:
    bool connectIfNeeded();
    std::optional<QDBusMessage> call(const QString &service, const QString &path, const QString &interface,
                                     const QString &method, const QVariantList &arguments = {});
    std::optional<QVariant> property(const QString &service, const QString &path, const QString &interface,
                                     const QString &name);
    QList<std::pair<QString, QString>> children(const QString &service, const QString &path);
    std::optional<QString> applicationService();

    qint64 m_pid;
    QString m_connectionName;
    bool m_connected = false;
    QString m_application;
};
