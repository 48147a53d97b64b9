/*
 * Runs the accessibility reader against AT-SPI peers that live in this same process: real Qt
 * widgets, and a small D-Bus object posing as nested web documents. Because the process both asks
 * and answers, reads that need an answer go through offMainThread, which keeps the main event loop
 * turning until the worker has finished. Qt publishes changes with a delay, so the widget test
 * reads repeatedly until the expected state appears or time runs out. Where the bus or its
 * registry does not answer, the tests skip.
 */
#include "X11TestSupport.h"

#include "platform/desktop/AtSpiAccessibilityReader.h"

#include "RunSync.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <future>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The reader blocks its thread while the other side answers. Here the other
// side is this process's own widgets, served by the main thread, so reads run
// on a worker while the main thread keeps its event loop going.
template <typename F> auto offMainThread(F read) {
    // The callables passed in capture locals of the caller by reference. That works because get()
    // below does not return before the worker is done.
    auto future = std::async(std::launch::async, std::move(read));
    // wait_for(0s) merely polls, which leaves the thread free to serve requests between polls.
    // After 20 s the polling ends, but get() still waits for the worker.
    waitUntil([&] { return future.wait_for(0s) == std::future_status::ready; }, 20s);
    return future.get();
}

// An empty field means the read gave nothing or was not tried: without an element the rest stays
// empty, and without a parent so does parentExtents.
struct Seen {
    std::optional<AccessibleRef> element;
    std::optional<AccessibilityReader::Role> role;
    std::optional<TextSelection> selection;
    std::optional<QRect> extents;
    std::optional<AccessibleRef> parent;
    std::optional<QRect> parentExtents;
};

Seen readFocus(AtSpiAccessibilityReader &reader, qint32 pid) {
    // A single trip to the worker makes all the reads, and the later ones use the element found
    // first, so the results describe one element even if the focus moves meanwhile.
    return offMainThread([&reader, pid] {
        Seen seen;
        seen.element = reader.focusedElement(pid);
        if (seen.element) {
            seen.role = reader.role(*seen.element);
            seen.selection = reader.selection(*seen.element);
            seen.extents = reader.extents(*seen.element);
            seen.parent = reader.parent(*seen.element);
            if (seen.parent) {
                seen.parentExtents = reader.extents(*seen.parent);
            }
        }
        return seen;
    });
}

// Makes failed assertions readable. Role and selection are printed only if they were read, so
// their absence from the message is information too.
std::ostream &operator<<(std::ostream &os, const Seen &seen) {
    os << "element " << (seen.element ? "found" : "absent");
    if (seen.role) {
        os << ", role " << int(*seen.role);
    }
    if (seen.selection) {
        os << ", selection " << seen.selection->start << ".." << seen.selection->end;
    }
    return os;
}

// Two nested web documents, published on the accessibility bus the way a
// browser does: the inner one names its address only as "URI".
class FakeWebDocuments : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override { return {}; }

    // Calls are told apart by member name and path; the interface is not looked at. Every call
    // gets a reply, an error for unknown members, so the caller does not sit out its timeout.
    // Returning true tells Qt that the message was handled and needs no reply from Qt.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        const bool inner = message.path() == QLatin1String("/web/inner");
        QDBusMessage reply;
        if (message.member() == QLatin1String("GetRole")) {
            reply = message.createReply(QVariant::fromValue(AtSpiAccessibilityReader::kRoleDocumentWeb));
        } else if (message.member() == QLatin1String("GetAttributeValue")) {
            const QString name = message.arguments().value(0).toString();
            QString value;
            // An attribute the document does not have is answered with an empty string, not an
            // error. Asked for DocURL, the inner document gives "", and just "URI" yields its
            // address.
            if (inner && name == QLatin1String("URI")) {
                value = QStringLiteral("https://news.example.org/item");
            } else if (!inner && name == QLatin1String("DocURL")) {
                value = QStringLiteral("https://www.Example.org/");
            }
            reply = message.createReply(value);
        } else if (message.member() == QLatin1String("Get") &&
                   message.arguments().value(1).toString() == QLatin1String("Parent")) {
            // A parent is a structure of bus name and object path, wrapped in a variant as a
            // property read requires. The inner document names the outer one; the outer names the
            // null path, which ends the chain.
            QDBusArgument parent;
            parent.beginStructure();
            parent << connection.baseService()
                   << QDBusObjectPath(inner ? QStringLiteral("/web/outer")
                                            : QStringLiteral("/org/a11y/atspi/null"));
            parent.endStructure();
            reply = message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(parent))));
        } else {
            reply = message.createErrorReply(QDBusError::UnknownMethod, message.member());
        }
        connection.send(reply);
        return true;
    }
};

// A child widget's own geometry is relative to its parent, so the corner is mapped to the screen
// to be comparable with the reader's extents.
QRect globalRect(const QWidget &widget) {
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

} // namespace

// Our own widgets, published by Qt on a private accessibility bus, read back
// the way another application's fields are read during a dictation.
TEST(AtSpiAccessibilityReader, ReadsTheFocusedFieldOfAProcess) {
    X11Injector injector;
    if (*x11SkipReason(injector)) {
        GTEST_SKIP() << x11SkipReason(injector);
    }
    AtSpiAccessibilityReader reader;
    bool available = false;
    for (int attempt = 0; attempt < 5 && !available; ++attempt) { // a loaded machine may miss one deadline
        available = offMainThread([&reader] { return reader.isAvailable(); });
    }
    if (!available) {
        GTEST_SKIP() << "The AT-SPI accessibility bus or its registry did not answer (at-spi2-core missing, "
                        "or no private session bus): accessibility test skipped";
    }
    // This is a separate condition from the one above: the reader may reach the bus while Qt still
    // publishes nothing, and then no focused element could be found.
    if (!waitUntil([] { return QAccessible::isActive(); }, 5s)) {
        GTEST_SKIP()
            << "Qt does not publish this process's widgets on the accessibility bus (the bus was not "
               "up at start-up, or QT_LINUX_ACCESSIBILITY_ALWAYS_ON is unset): accessibility test skipped";
    }

    QWidget window;
    // The layout belongs to the window, and adding the fields makes them the window's children, so
    // the raw pointers stay valid as long as window does and need no delete.
    auto *layout = new QVBoxLayout(&window);
    auto *plain = new QLineEdit(QStringLiteral("dictate into this field"));
    auto *secret = new QLineEdit(QStringLiteral("hunter2"));
    secret->setEchoMode(QLineEdit::Password);
    layout->addWidget(plain);
    layout->addWidget(secret);
    window.show();
    QApplication::setActiveWindow(&window);
    const qint32 pid = qint32(getpid());

    struct Case {
        const char *name;
        QLineEdit *field;
        std::function<void(QLineEdit *)> place;
        AccessibilityReader::Role role;
        // Left empty, this means that the selection is not checked, not that it has to be absent.
        std::optional<TextSelection> selection;
    };
    // setSelection() takes a start and a length, while TextSelection holds start and end: 2 with
    // length 5 becomes 2..7. A bare caret is an empty range, 4..4.
    const Case cases[] = {
        {"a selection", plain, [](QLineEdit *f) { f->setSelection(2, 5); }, AccessibilityReader::Role::Other,
         TextSelection{2, 7}},
        {"a bare caret", plain, [](QLineEdit *f) { f->setCursorPosition(4); },
         AccessibilityReader::Role::Other, TextSelection{4, 4}},
        {"a password field", secret, [](QLineEdit *f) { f->setCursorPosition(1); },
         AccessibilityReader::Role::PasswordText, std::nullopt},
    };
    std::optional<AccessibleRef> plainElement;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.field->setFocus();
        c.place(c.field);
        ASSERT_TRUE(waitUntil([&] { return c.field->hasFocus(); })) << "the window never became active";
        Seen seen;
        QElapsedTimer elapsed;
        elapsed.start();
        // Qt publishes the window and its focus changes asynchronously.
        do {
            // The second case has the same field and role as the first, so only the selection
            // shows that the new state has arrived: 2..7 may still be seen until 4..4 appears. The
            // password case goes by its role alone. After 10 s the loop gives up, and the
            // assertions below report what was seen last.
            seen = readFocus(reader, pid);
        } while ((seen.role != c.role || (c.selection && seen.selection != c.selection)) &&
                 elapsed.elapsed() < 10000);
        ASSERT_TRUE(seen.element) << seen;
        EXPECT_EQ(seen.role, c.role) << seen;
        if (c.selection) {
            EXPECT_EQ(seen.selection, c.selection) << seen;
        }
        EXPECT_EQ(seen.extents, globalRect(*c.field)) << "screen coordinates, origin top left";
        ASSERT_TRUE(seen.parent);
        ASSERT_TRUE(seen.parentExtents);
        EXPECT_TRUE(seen.parentExtents->contains(*seen.extents));
        if (c.field == plain) {
            // The first case has nothing to compare with and just stores the element. The second
            // must find the same one again, and the password field must differ from it.
            EXPECT_TRUE(!plainElement || *plainElement == *seen.element) << "one field keeps its identity";
            plainElement = seen.element;
        } else {
            EXPECT_FALSE(plainElement && *plainElement == *seen.element)
                << "another field is another element";
        }
    }

    EXPECT_FALSE(offMainThread([&reader] { return reader.focusedElement(1); })) << "pid 1 shows no window";
    QElapsedTimer elapsed;
    elapsed.start();
    // This call is deliberately made without offMainThread. It must be refused at once: the 100 ms
    // limit tells a refusal from a wait that ran into a timeout.
    EXPECT_FALSE(reader.focusedElement(pid))
        << "reading ourselves on the main thread would wait on ourselves";
    EXPECT_LT(elapsed.elapsed(), 100);
}

TEST(AtSpiAccessibilityReader, ReadsWebDocumentsUpTheirAncestors) {
    // The accessibility bus is separate from the session bus, which only hands out its address. A
    // reply without arguments gives an empty string here and leads to the skip.
    const QDBusMessage addressReply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
        QDBus::Block, 2000);
    const QString address = addressReply.arguments().value(0).toString();
    if (address.isEmpty()) {
        GTEST_SKIP() << "No AT-SPI accessibility bus (at-spi2-core missing, or no private session bus): "
                        "accessibility test skipped";
    }
    // A connection of its own gives the documents their own unique bus name, so to the reader they
    // look like another application. Both references below are built from that name.
    QDBusConnection browser = QDBusConnection::connectToBus(address, QStringLiteral("fake-browser"));
    ASSERT_TRUE(browser.isConnected());
    FakeWebDocuments documents;
    // SubPath routes everything below /web to this one object, which is why handleMessage has to
    // look at the path.
    ASSERT_TRUE(browser.registerVirtualObject(QStringLiteral("/web"), &documents, QDBusConnection::SubPath));
    const AccessibleRef inner{browser.baseService(), QStringLiteral("/web/inner")};
    const AccessibleRef outer{browser.baseService(), QStringLiteral("/web/outer")};

    AtSpiAccessibilityReader reader;
    struct Read {
        std::optional<AccessibilityReader::Role> role;
        std::optional<QString> innerUrl, outerUrl;
        std::optional<AccessibleRef> innerParent, outerParent;
        std::optional<TextSelection> selection;
    };
    const Read read = offMainThread([&] {
        return Read{reader.role(inner),   reader.documentUrl(inner), reader.documentUrl(outer),
                    reader.parent(inner), reader.parent(outer),      reader.selection(inner)};
    });
    // The connection keeps just a pointer to documents, so the object is unregistered before it
    // goes out of scope, and only after the worker has finished reading.
    browser.unregisterObject(QStringLiteral("/web"), QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-browser"));

    EXPECT_EQ(read.role, AccessibilityReader::Role::WebDocument);
    EXPECT_EQ(read.innerUrl, QStringLiteral("https://news.example.org/item"))
        << "\"URI\" when there is no DocURL";
    EXPECT_EQ(read.outerUrl, QStringLiteral("https://www.Example.org/"));
    EXPECT_EQ(read.innerParent, outer);
    EXPECT_FALSE(read.outerParent) << "the null object is no parent";
    // The fake knows no text calls and would answer them with UnknownMethod; the reader has to
    // turn that into an empty result.
    EXPECT_FALSE(read.selection) << "an object without text has no selection";
}
