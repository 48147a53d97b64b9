/*
 * Walks another process's accessibility tree over D-Bus and turns the showing nodes into a flat
 * list that can be clicked or printed. Remote requests go through one blocking helper, which
 * connects on first use and reduces a failed reply to an empty optional. The target application is
 * found by process id among the registry's children and then remembered, and the tree walk starts
 * from its root. Because the connection and the remembered service are filled in lazily, callers
 * need no set-up call and can simply poll until the application appears. Clicking and describing
 * work from the collected elements alone, without the bus.
 */
#include "AtSpiDriver.h"

#include "platform/desktop/AtSpiNames.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>

namespace {

using namespace AtSpiNames;

// AtspiRole numbers of text fields.
constexpr quint32 kRoleText = 61;
constexpr quint32 kRoleEntry = 79;
// A loaded machine can keep the application's main thread busy for a while.
constexpr int kCallTimeoutMs = 10000;
// Far more than any screen of the app holds; a bound against a runaway walk.
constexpr int kMaxElements = 5000;

} // namespace

// The object's own address, in hex, goes into the connection name, so two drivers alive at once in
// a process never share a named connection. Nothing is connected yet.
AtSpiDriver::AtSpiDriver(qint64 pid)
    : m_pid(pid), m_connectionName(QStringLiteral("corvane-e2e-atspi-%1").arg(quintptr(this), 0, 16)) {}

AtSpiDriver::~AtSpiDriver() {
    // A failed attempt has already dropped its named connection in connectIfNeeded, so only a
    // successful one is left to close.
    if (m_connected) {
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
}

// The accessibility bus is separate from the session bus, which is asked here for its address.
// Failure leaves m_connected false, so the next call tries the whole sequence again.
bool AtSpiDriver::connectIfNeeded() {
    if (m_connected) {
        return true;
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        return false;
    }
    const QDBusMessage request =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage reply = session.call(request, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    const QString address = reply.arguments().constFirst().toString();
    if (address.isEmpty()) {
        return false;
    }
    if (!QDBusConnection::connectToBus(address, m_connectionName).isConnected()) {
        // Qt keeps a failed connection under its name and would hand it back for the same name, so
        // it must be removed for a later attempt to open a new one.
        QDBusConnection::disconnectFromBus(m_connectionName);
        return false;
    }
    m_connected = true;
    return true;
}

// An error, a timeout and a reply without arguments all become nullopt. Callers rely on this when
// they take constFirst() without checking; a method that returns nothing would therefore look like
// a failure.
std::optional<QDBusMessage> AtSpiDriver::call(const QString &service, const QString &path,
                                              const QString &interface, const QString &method,
                                              const QVariantList &arguments) {
    if (!connectIfNeeded()) {
        return std::nullopt;
    }
    QDBusMessage request = QDBusMessage::createMethodCall(service, path, interface, method);
    request.setArguments(arguments);
    QDBusMessage reply = QDBusConnection(m_connectionName).call(request, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    return reply;
}

std::optional<QVariant> AtSpiDriver::property(const QString &service, const QString &path,
                                              const QString &interface, const QString &name) {
    const std::optional<QDBusMessage> reply =
        call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {interface, name});
    if (!reply) {
        return std::nullopt;
    }
    // Properties.Get wraps its value in a D-Bus variant, which has to be unwrapped to reach the
    // plain QVariant.
    return qvariant_cast<QDBusVariant>(reply->arguments().constFirst()).variant();
}

QList<std::pair<QString, QString>> AtSpiDriver::children(const QString &service, const QString &path) {
    QList<std::pair<QString, QString>> result;
    const std::optional<QDBusMessage> reply = call(service, path, kAccessible, QStringLiteral("GetChildren"));
    if (!reply) {
        return result;
    }
    const QDBusArgument argument = reply->arguments().constFirst().value<QDBusArgument>();
    // Demarshalling below assumes an array of (service, path) structures, so a reply of another
    // shape ends as an empty list.
    if (argument.currentType() != QDBusArgument::ArrayType) {
        return result;
    }
    argument.beginArray();
    while (!argument.atEnd()) {
        QString childService;
        QDBusObjectPath childPath;
        argument.beginStructure();
        argument >> childService >> childPath;
        argument.endStructure();
        // A reference with the null path stands for no object, so following it would only produce
        // failing calls.
        if (!childService.isEmpty() && !childPath.path().isEmpty() && childPath.path() != kNullPath) {
            result.append({childService, childPath.path()});
        }
    }
    argument.endArray();
    return result;
}

std::optional<QString> AtSpiDriver::applicationService() {
    // Only a successful lookup is remembered; until then each call searches the registry again,
    // which lets an application that registers late be found.
    if (!m_application.isEmpty()) {
        return m_application;
    }
    for (const auto &[service, path] : children(kRegistryService, kRootPath)) {
        const std::optional<QDBusMessage> reply =
            call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"), {service});
        // The bus daemon reports which process owns the connection, so the match does not depend
        // on the application's name.
        if (reply && qint64(reply->arguments().constFirst().toUInt()) == m_pid) {
            m_application = service;
            return m_application;
        }
    }
    return std::nullopt;
}

bool AtSpiDriver::applicationFound() {
    return applicationService().has_value();
}

QList<AtSpiDriver::Element> AtSpiDriver::showing() {
    QList<Element> result;
    const std::optional<QString> service = applicationService();
    if (!service) {
        return result;
    }
    // Depth first, children in order.
    QList<std::pair<QString, QString>> pending;
    const QList<std::pair<QString, QString>> windows = children(*service, kRootPath);
    // takeLast pops from the end, so siblings are pushed in reverse: windows A, B, C are stored as
    // C, B, A, and A is visited first, with its whole subtree before B.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        pending.append(*it);
    }
    while (!pending.isEmpty() && result.size() < kMaxElements) {
        const auto [nodeService, nodePath] = pending.takeLast();
        const std::optional<QDBusMessage> stateReply =
            call(nodeService, nodePath, kAccessible, QStringLiteral("GetState"));
        if (!stateReply) {
            continue;
        }
        QList<quint32> words;
        stateReply->arguments().constFirst().value<QDBusArgument>() >> words;
        // The state set arrives as 32-bit words, low word first. For example, {0, 2} becomes 1 <<
        // 33, so state number 33 is tested as bit 33.
        const quint64 states = words.size() >= 2 ? (quint64(words[1]) << 32) | words[0]
                               : words.isEmpty() ? 0
                                                 : words[0];
        // Skipping here happens before the children are fetched, so the whole subtree is left out.
        if (!((states >> kStateShowing) & 1U)) {
            continue;
        }
        Element element;
        element.service = nodeService;
        element.path = nodePath;
        if (const auto role = call(nodeService, nodePath, kAccessible, QStringLiteral("GetRole"))) {
            element.role = role->arguments().constFirst().toUInt();
        }
        if (const auto name = property(nodeService, nodePath, kAccessible, QStringLiteral("Name"))) {
            element.name = name->toString();
        }
        // Text fields are named after their label: their content is the text.
        if (element.name.isEmpty() || element.role == kRoleText || element.role == kRoleEntry) {
            // The range 0 to -1 asks for the text from its start to its end. An element without
            // the Text interface keeps an empty text.
            if (const auto text = call(nodeService, nodePath, kText, QStringLiteral("GetText"), {0, -1})) {
                element.text = text->arguments().constFirst().toString();
            }
        }
        // Screen coordinates are requested because click() passes them to the pointer unchanged.
        // If the call fails, the extents stay empty and click() refuses the element.
        if (const auto extents = call(nodeService, nodePath, kComponent, QStringLiteral("GetExtents"),
                                      {QVariant::fromValue(kCoordTypeScreen)})) {
            const QDBusArgument argument = extents->arguments().constFirst().value<QDBusArgument>();
            int x = 0;
            int y = 0;
            int width = 0;
            int height = 0;
            argument.beginStructure();
            argument >> x >> y >> width >> height;
            argument.endStructure();
            element.extents = QRect(x, y, width, height);
        }
        result.append(element);
        // Such a container may offer a very large or transient set of children, so it is listed
        // itself but not descended into.
        if ((states >> kStateManagesDescendants) & 1U) {
            continue;
        }
        const QList<std::pair<QString, QString>> below = children(nodeService, nodePath);
        for (auto it = below.crbegin(); it != below.crend(); ++it) {
            pending.append(*it);
        }
    }
    return result;
}

bool AtSpiDriver::click(const Element &element) {
    if (element.extents.isEmpty()) {
        return false;
    }
    // QRect's centre is in whole pixels: x 100 and width 50 span 100 to 149, which gives 124.
    const QPoint centre = element.extents.center();
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                   QStringLiteral("click"), QStringLiteral("1")});
    // waitForFinished is also false when xdotool cannot be started or exceeds 30 seconds, so true
    // means that it ran and exited with code 0.
    return xdotool.waitForFinished(30000) && xdotool.exitStatus() == QProcess::NormalExit &&
           xdotool.exitCode() == 0;
}

QString AtSpiDriver::describe(const QList<Element> &elements) {
    QString lines;
    for (const Element &element : elements) {
        // Elements with neither name nor text, such as bare layout containers, would only clutter
        // the message.
        if (element.name.isEmpty() && element.text.isEmpty()) {
            continue;
        }
        lines += QStringLiteral("  role %1 '%2' '%3' at %4,%5 %6x%7\n")
                     .arg(element.role)
                     .arg(element.name, element.text)
                     .arg(element.extents.x())
                     .arg(element.extents.y())
                     .arg(element.extents.width())
                     .arg(element.extents.height());
    }
    return lines;
}
