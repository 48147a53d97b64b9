/*
 * Answers questions about other applications' interface elements by blocking D-Bus calls on the
 * accessibility bus. The reads go through call, which connects on first use and turns an error, a
 * timeout or an empty reply into an absent value; property builds on it for D-Bus properties. The
 * search for the focus starts at the registry's root, picks the applications owned by the wanted
 * process and walks their element trees. The connection and the cache of process ids are shared by
 * the methods and dropped together when the bus goes away.
 */
#include "AtSpiAccessibilityReader.h"

#include "platform/desktop/AtSpiNames.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>

namespace {

using namespace AtSpiNames;

int timeoutMs() {
    return int(AtSpiAccessibilityReader::kCallTimeout.count());
}

// A (so) object reference; absent for the null object.
std::optional<AccessibleRef> objectReference(const QDBusArgument &argument) {
    QString service;
    QDBusObjectPath path;
    // The whole structure is read before it is judged, so that a caller walking an array stands at
    // the next element even when this one is the null object.
    argument.beginStructure();
    argument >> service >> path;
    argument.endStructure();
    if (service.isEmpty() || path.path().isEmpty() || path.path() == kNullPath) {
        return std::nullopt;
    }
    return AccessibleRef{service, path.path()};
}

// True only when the caller is the thread that would have to answer. From a worker thread the same
// process may be asked, since its main thread is free to reply.
bool onOwnMainThread(qint32 pid) {
    const QCoreApplication *app = QCoreApplication::instance();
    return pid == qint32(QCoreApplication::applicationPid()) && app &&
           QThread::currentThread() == app->thread();
}

} // namespace

// Qt keeps bus connections in a process-wide table by name, so the object's address in hexadecimal
// keeps the names of live readers apart: an object at 0x7f10 gets the suffix 7f10.
AtSpiAccessibilityReader::AtSpiAccessibilityReader()
    : m_connectionName(QStringLiteral("corvane-atspi-%1").arg(quintptr(this), 0, 16)) {}

AtSpiAccessibilityReader::~AtSpiAccessibilityReader() {
    // Nothing is left to release otherwise, because connectIfNeeded gives the name back itself
    // when an attempt fails.
    if (m_connected) {
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
}

bool AtSpiAccessibilityReader::connectIfNeeded() {
    if (m_connected) {
        if (QDBusConnection(m_connectionName).isConnected()) {
            return true;
        }
        // The old name must be released first: connectToBus returns the existing connection for a
        // name still in use, even a dead one. The process ids go too, as unique names hold only
        // for the bus that gave them out.
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_connected = false;
        m_pids.clear();
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        return false;
    }
    // The accessibility bus is separate from the session bus; the session bus is asked only for
    // its address.
    const QDBusMessage request =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage reply = session.call(request, QDBus::Block, timeoutMs());
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    const QString address = reply.arguments().constFirst().toString();
    if (address.isEmpty()) {
        return false;
    }
    const QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
    if (!bus.isConnected()) {
        // A failed connection also occupies its name, so it is released to let the next call try
        // afresh.
        QDBusConnection::disconnectFromBus(m_connectionName);
        return false;
    }
    m_connected = true;
    return true;
}

// Sends one request and waits for the reply. A reply that is returned has at least one argument,
// which is why the callers use constFirst without checking; a method that returns nothing would
// look like a failure here.
std::optional<QDBusMessage> AtSpiAccessibilityReader::call(const AccessibleRef &element,
                                                           const QString &interface, const QString &method,
                                                           const QVariantList &arguments) {
    if (!connectIfNeeded()) {
        return std::nullopt;
    }
    QDBusMessage request = QDBusMessage::createMethodCall(element.service, element.path, interface, method);
    request.setArguments(arguments);
    QDBusMessage reply = QDBusConnection(m_connectionName).call(request, QDBus::Block, timeoutMs());
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    return reply;
}

std::optional<QVariant> AtSpiAccessibilityReader::property(const AccessibleRef &element,
                                                           const QString &interface, const QString &name) {
    const std::optional<QDBusMessage> reply = call(element, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("Get"), {interface, name});
    if (!reply) {
        return std::nullopt;
    }
    // Get wraps the value in a D-Bus variant, which is taken off here so that callers see the
    // plain value.
    return qvariant_cast<QDBusVariant>(reply->arguments().constFirst()).variant();
}

bool AtSpiAccessibilityReader::isAvailable() {
    // Only the arrival of an answer counts, not the number: a registry with no applications is
    // still available.
    return property({kRegistryService, kRootPath}, kAccessible, QStringLiteral("ChildCount")).has_value();
}

// Joins the state set, sent as 32-bit words with the low word first, into one number that hasState
// can test. The words 0x1002 and 0 give bits 1 and 12, so the element is active and focused. An
// empty list gives no states, which differs from an absent reply.
std::optional<quint64> AtSpiAccessibilityReader::states(const AccessibleRef &element) {
    const std::optional<QDBusMessage> reply = call(element, kAccessible, QStringLiteral("GetState"));
    if (!reply) {
        return std::nullopt;
    }
    const QDBusArgument argument = reply->arguments().constFirst().value<QDBusArgument>();
    QList<quint32> words;
    argument >> words;
    quint64 result = 0;
    // Two words fill the 64 bits; shifting a third by 64 would be undefined.
    for (qsizetype i = 0; i < words.size() && i < 2; ++i) {
        result |= quint64(words[i]) << (32 * i);
    }
    return result;
}

// The children in the order the application lists them, without null references. A failed call and
// an element without children both give an empty list.
QList<AccessibleRef> AtSpiAccessibilityReader::children(const AccessibleRef &element) {
    QList<AccessibleRef> result;
    const std::optional<QDBusMessage> reply = call(element, kAccessible, QStringLiteral("GetChildren"));
    if (!reply) {
        return result;
    }
    const QDBusArgument argument = reply->arguments().constFirst().value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::ArrayType) {
        return result;
    }
    argument.beginArray();
    while (!argument.atEnd()) {
        if (std::optional<AccessibleRef> child = objectReference(argument)) {
            result.append(*child);
        }
    }
    argument.endArray();
    return result;
}

// Asks the bus itself, not the application, which process owns the name, so a hung application
// does not delay the answer. Failures are not cached and are asked again next time.
std::optional<qint32> AtSpiAccessibilityReader::processId(const QString &service) {
    if (const auto known = m_pids.constFind(service); known != m_pids.constEnd()) {
        return *known;
    }
    const std::optional<QDBusMessage> reply =
        call({QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus")},
             QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"), {service});
    if (!reply) {
        return std::nullopt;
    }
    // Unique names are never reused on a bus, so the answer can be kept.
    const qint32 pid = qint32(reply->arguments().constFirst().toUInt());
    m_pids.insert(service, pid);
    return pid;
}

std::optional<AccessibleRef> AtSpiAccessibilityReader::focusedElement(qint32 pid) {
    if (pid <= 0 || onOwnMainThread(pid)) {
        return std::nullopt;
    }
    // One process may appear as several applications, so the search goes on to the next match when
    // one has no focused element.
    for (const AccessibleRef &application : children({kRegistryService, kRootPath})) {
        if (processId(application.service) == pid) {
            if (std::optional<AccessibleRef> focused = searchFocus(application)) {
                return focused;
            }
        }
    }
    return std::nullopt;
}

// Depth first through what is on screen, active windows first, until an
// element reports the focused state. Containers that manage their own
// descendants (long lists, tables) are not entered.
std::optional<AccessibleRef> AtSpiAccessibilityReader::searchFocus(const AccessibleRef &application) {
    QElapsedTimer elapsed;
    elapsed.start();
    // The clock already runs here, so reading the windows and their states counts against the time
    // limit.
    QList<AccessibleRef> windows = children(application);
    QList<AccessibleRef> pending;
    for (const AccessibleRef &window : std::as_const(windows)) {
        const std::optional<quint64> state = states(window);
        // The list is used as a stack taken from its end. With windows A, B and C of which B is
        // active, it becomes C, A, B, and B is searched first. A window whose state can't be read
        // is treated as inactive.
        if (state && hasState(*state, kStateActive)) {
            pending.append(window);
        } else {
            pending.prepend(window);
        }
    }
    int visited = 0;
    // Both limits are tested between nodes, so the calls for the node in hand are finished even
    // when the time runs out meanwhile.
    while (!pending.isEmpty() && visited < kMaxFocusSearchNodes &&
           elapsed.elapsed() < kFocusSearchLimit.count()) {
        const AccessibleRef node = pending.takeLast();
        ++visited;
        const std::optional<quint64> state = states(node);
        if (!state) {
            continue;
        }
        // Tested before the filter below, so a list or table that manages its descendants can
        // still be the result itself.
        if (hasState(*state, kStateFocused)) {
            return node;
        }
        if (!hasState(*state, kStateShowing) || hasState(*state, kStateManagesDescendants)) {
            continue;
        }
        const QList<AccessibleRef> below = children(node);
        // Pushed in reverse so that the first child is taken next: children 1, 2, 3 go in as 3, 2,
        // 1. This keeps the walk depth first in the application's own order.
        for (auto it = below.crbegin(); it != below.crend(); ++it) {
            pending.append(*it);
        }
    }
    return std::nullopt;
}

std::optional<TextSelection> AtSpiAccessibilityReader::selection(const AccessibleRef &element) {
    const std::optional<QDBusMessage> count = call(element, kText, QStringLiteral("GetNSelections"));
    if (!count) {
        return std::nullopt;
    }
    // Only the first selection is read. Without one, the caret stands in as an empty range: a
    // caret at offset 7 gives start 7 and end 7.
    if (count->arguments().constFirst().toInt() > 0) {
        const std::optional<QDBusMessage> range = call(element, kText, QStringLiteral("GetSelection"), {0});
        // Both offsets are needed, while call only vouches for the first argument.
        if (!range || range->arguments().size() < 2) {
            return std::nullopt;
        }
        return TextSelection{range->arguments().at(0).toInt(), range->arguments().at(1).toInt()};
    }
    const std::optional<QVariant> caret = property(element, kText, QStringLiteral("CaretOffset"));
    if (!caret) {
        return std::nullopt;
    }
    return TextSelection{caret->toInt(), caret->toInt()};
}

AccessibilityReader::Role AtSpiAccessibilityReader::roleFromAtSpi(quint32 role) {
    switch (role) {
    case kRolePasswordText:
        return Role::PasswordText;
    case kRoleDocumentWeb:
        return Role::WebDocument;
    default:
        return Role::Other;
    }
}

// Absent means that the element did not answer; Other means that it answered with a role not told
// apart here.
std::optional<AccessibilityReader::Role> AtSpiAccessibilityReader::role(const AccessibleRef &element) {
    const std::optional<QDBusMessage> reply = call(element, kAccessible, QStringLiteral("GetRole"));
    if (!reply) {
        return std::nullopt;
    }
    return roleFromAtSpi(reply->arguments().constFirst().toUInt());
}

std::optional<QString> AtSpiAccessibilityReader::documentUrl(const AccessibleRef &element) {
    // The second name is asked when the first fails or comes back empty.
    for (const QString &name : {QStringLiteral("DocURL"), QStringLiteral("URI")}) {
        const std::optional<QDBusMessage> reply =
            call(element, kDocument, QStringLiteral("GetAttributeValue"), {name});
        if (reply) {
            const QString value = reply->arguments().constFirst().toString();
            if (!value.isEmpty()) {
                return value;
            }
        }
    }
    return std::nullopt;
}

std::optional<AccessibleRef> AtSpiAccessibilityReader::parent(const AccessibleRef &element) {
    const std::optional<QVariant> value = property(element, kAccessible, QStringLiteral("Parent"));
    // The type is checked before reading, since the value comes from another program and may not
    // hold an object reference. An element whose parent is the null object gives an absent value.
    if (!value || !value->canConvert<QDBusArgument>()) {
        return std::nullopt;
    }
    const QDBusArgument argument = value->value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType) {
        return std::nullopt;
    }
    return objectReference(argument);
}

std::optional<QRect> AtSpiAccessibilityReader::extents(const AccessibleRef &element) {
    const std::optional<QDBusMessage> reply =
        call(element, kComponent, QStringLiteral("GetExtents"), {QVariant::fromValue(kCoordTypeScreen)});
    if (!reply) {
        return std::nullopt;
    }
    // Kept const so that beginStructure and endStructure resolve to the overloads that read; the
    // others are for writing an argument.
    const QDBusArgument argument = reply->arguments().constFirst().value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType) {
        return std::nullopt;
    }
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return QRect(x, y, width, height);
}
