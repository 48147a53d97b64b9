/*
 * Checks when a dictated text may still go to the place where dictation began, and how that place
 * is described. A table compares pairs of focus snapshots and the reason given for a difference.
 * The fixture then drives an insertion over in-memory window, accessibility and lock readers: a
 * test sets the facts, calls capture() to record the target, changes the facts and asks validate()
 * again. Later tests walk up the accessibility tree to find the web site around a field, and turn
 * addresses into plain domains.
 */
#include "dictation/DictationInsertion.h"
#include "platform/async/ManualClock.h"
#include "platform/desktop/MemoryAccessibilityReader.h"
#include "platform/desktop/MemoryWindowFocusReader.h"
#include "platform/desktop/SessionLockState.h"

#include <gtest/gtest.h>

namespace {

using Role = AccessibilityReader::Role;

// The two references share their first string and differ only in the path, so telling them apart
// needs a comparison of the whole reference.
const AccessibleRef kField{QStringLiteral(":1.1"), QStringLiteral("/field")};
const AccessibleRef kOther{QStringLiteral(":1.1"), QStringLiteral("/other")};

DictationFocusSnapshot snapshot(qint32 pid, std::optional<quint32> window,
                                std::optional<AccessibleRef> element, std::optional<TextSelection> selection,
                                bool secure = false) {
    DictationFocusSnapshot s;
    s.pid = pid;
    s.window = window;
    s.element = element;
    s.selection = selection;
    s.secure = secure;
    return s;
}

// An empty `reason` means the two snapshots count as the same destination.
struct ReasonCase {
    const char *name;
    DictationFocusSnapshot target;
    DictationFocusSnapshot current;
    std::optional<QString> reason;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReasonCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ReasonCase &c, std::ostream *os) {
    *os << c.name;
}

class ChangeReason : public ::testing::TestWithParam<ReasonCase> {};

} // namespace

TEST_P(ChangeReason, FirstDifferenceWins) {
    // The call is made on the snapshot from the start and given the present one. The order matters
    // when several facts differ: in "OtherProcessBeatsEverything" the process, window and field
    // differ and the target is secure, yet the process is what gets reported.
    EXPECT_EQ(GetParam().target.changeReason(GetParam().current), GetParam().reason);
}

// The last argument turns each row's name into part of the test name, so names must be unique and
// use only letters, digits and underscores. In "MissingFactsAreNoChange" the window, field and
// selection can't be read any more; an unknown fact is not held against the destination as long as
// the process is still 7.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangeReason,
    ::testing::Values(ReasonCase{"Same", snapshot(7, 1, kField, TextSelection{2, 2}),
                                 snapshot(7, 1, kField, TextSelection{2, 2}), std::nullopt},
                      ReasonCase{"OtherProcessBeatsEverything", snapshot(7, 1, kField, {}, true),
                                 snapshot(8, 2, kOther, {}), QStringLiteral("The active app changed.")},
                      ReasonCase{"PasswordFieldAtStart", snapshot(7, 1, kField, {}, true),
                                 snapshot(7, 1, kField, {}, true),
                                 QStringLiteral("The focused field is protected.")},
                      ReasonCase{"PasswordFieldNow", snapshot(7, 1, kField, {}),
                                 snapshot(7, 1, kField, {}, true),
                                 QStringLiteral("The focused field is protected.")},
                      ReasonCase{"OtherWindow", snapshot(7, 1, kField, {}), snapshot(7, 2, kField, {}),
                                 QStringLiteral("The active window changed.")},
                      ReasonCase{"OtherField", snapshot(7, 1, kField, {}), snapshot(7, 1, kOther, {}),
                                 QStringLiteral("The focused field changed.")},
                      ReasonCase{"CaretMoved", snapshot(7, 1, kField, TextSelection{2, 2}),
                                 snapshot(7, 1, kField, TextSelection{3, 3}),
                                 QStringLiteral("The cursor or selection changed.")},
                      ReasonCase{"MissingFactsAreNoChange", snapshot(7, 1, kField, TextSelection{2, 2}),
                                 snapshot(7, std::nullopt, std::nullopt, std::nullopt), std::nullopt}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

namespace {

// An insertion over in-memory window, accessibility and lock facts.
struct InsertionFixture : ::testing::Test {
    // Declared before `insertion`, which is built from these objects and keeps reading them: the
    // tests change them afterwards and expect the next call to notice. Members are destroyed in
    // reverse order, so the insertion also goes first.
    MemoryWindowFocusReader windows;
    MemoryAccessibilityReader accessibility;
    MemorySessionLockState lock;
    ManualClock clock;
    // The transport has none of its callbacks set. That is enough here because no test in this
    // fixture pastes.
    DictationInsertion insertion{windows, accessibility, lock, DictationPasteTransport(), clock};

    // The instance name is the lower-case form of the class name, for example "editor" and
    // "Editor".
    static ActiveWindow window(quint32 id, qint32 pid, const QString &wmClass = QStringLiteral("Editor")) {
        ActiveWindow w;
        w.window = id;
        w.pid = pid;
        w.wmClassInstance = wmClass.toLower();
        w.wmClassClass = wmClass;
        w.appName = wmClass;
        return w;
    }

    // Focus is stored per process, so the pid must equal that of the current window for a capture
    // to find the field.
    void focusField(qint32 pid, const AccessibleRef &field) { accessibility.focused.insert(pid, field); }
};

} // namespace

TEST_F(InsertionFixture, CaptureReadsWindowAndElementFacts) {
    windows.current = window(10, 7);
    accessibility.add(kField.path,
                      {Role::PasswordText, TextSelection{1, 4}, {}, {}, QRect(100, 200, 40, 20)});
    focusField(7, kField);
    insertion.capture();
    ASSERT_TRUE(insertion.target());
    EXPECT_EQ(insertion.target()->pid, 7);
    EXPECT_EQ(insertion.target()->window, 10u);
    EXPECT_EQ(insertion.target()->element, kField);
    EXPECT_EQ(insertion.target()->selection, (TextSelection{1, 4}));
    EXPECT_TRUE(insertion.target()->secure);
    // The centre is 100 + 40/2 = 120 and 200 + 20/2 = 210. The integer QRect::center() would give
    // 119 and 209, because it takes the right edge as x + width - 1.
    EXPECT_EQ(insertion.focusedElementCenter(), QPointF(120, 210)) << "top-left coordinates, no flip";

    // The same field is still focused, so the second capture shows that old element facts are
    // replaced and not carried over when accessibility can't be read.
    accessibility.available = false;
    insertion.capture();
    EXPECT_FALSE(insertion.target()->element) << "without accessibility only window facts";
    EXPECT_FALSE(insertion.target()->secure);
    EXPECT_EQ(insertion.focusedElementCenter(), std::nullopt);
}

TEST_F(InsertionFixture, ValidateOrderAndInvalidation) {
    windows.current = window(10, 7);
    EXPECT_EQ(insertion.validate(), QStringLiteral("No destination app is available.")) << "no target";

    insertion.capture();
    EXPECT_EQ(insertion.validate(), std::nullopt);

    // The lock and the current window are looked at on every validate(), so a passing obstacle
    // stops counting once it is gone, without another capture.
    lock.locked = true;
    EXPECT_EQ(insertion.validate(), QStringLiteral("Secure keyboard input is active."));
    lock.locked = false;

    windows.current.reset();
    EXPECT_EQ(insertion.validate(), QStringLiteral("No destination app is available.")) << "focus unreadable";
    windows.current = window(10, 7);

    // Unlike the lock, input leaves a lasting mark on the target. Only the next capture() in this
    // sequence removes it.
    insertion.invalidateForInput();
    EXPECT_EQ(insertion.validate(), QStringLiteral("Keyboard or mouse input changed the destination."));
    insertion.capture();
    EXPECT_EQ(insertion.validate(), std::nullopt) << "input before a capture never counts";

    // Window 11 belongs to process 7, like the captured window 10. The test asks for
    // invalidReason() and not validate() because only the recorded mark is of interest here; the
    // window itself did change.
    windows.activate(window(11, 7));
    insertion.noteAppActivation();
    EXPECT_EQ(insertion.invalidReason(), std::nullopt) << "same process activated";
    // Process 9 is not the captured 7, so this activation does leave a mark.
    windows.activate(window(20, 9, QStringLiteral("Browser")));
    insertion.noteAppActivation();
    EXPECT_EQ(insertion.validate(), QStringLiteral("The active app changed during dictation."));

    // `check` is declared here only to get its type; the block below gives it the validator of
    // another insertion.
    auto check = insertion.validator();
    insertion.clear();
    EXPECT_FALSE(insertion.target());
    EXPECT_FALSE(insertion.invalidReason());
    {
        // Created with new so that it can be destroyed while its validator lives on. A paste may
        // still hold such a validator after the dictation has gone, and calling it must give an
        // answer without touching the deleted object.
        auto *gone = new DictationInsertion(windows, accessibility, lock, DictationPasteTransport(), clock);
        check = gone->validator();
        delete gone;
    }
    EXPECT_EQ(check(), QStringLiteral("Dictation ended."));
}

TEST_F(InsertionFixture, DestinationTakesTheOutermostWebSiteOnce) {
    const AccessibleRef outer =
        accessibility.add(QStringLiteral("/outer"),
                          {Role::WebDocument, {}, QStringLiteral("https://WWW.Example.org/page"), {}, {}});
    const AccessibleRef frame = accessibility.add(QStringLiteral("/frame"), {Role::Other, {}, {}, outer, {}});
    const AccessibleRef inner =
        accessibility.add(QStringLiteral("/inner"),
                          {Role::WebDocument, {}, QStringLiteral("https://ads.example.net/x"), frame, {}});
    // The chain upwards is field, inner, frame, outer. The nearest web document is an embedded
    // page, so stopping at the first one found would name the ads site and not the page the user
    // sees.
    const AccessibleRef field = accessibility.add(QStringLiteral("/field"), {Role::Other, {}, {}, inner, {}});
    // The pid is that of the running test, so it names a process that really exists.
    ActiveWindow browser = window(10, qint32(QCoreApplication::applicationPid()), QStringLiteral("Firefox"));
    browser.desktopFileId = QStringLiteral("org.mozilla.firefox");
    windows.current = browser;
    focusField(browser.pid.value(), field);

    insertion.capture();
    const auto destination = insertion.destination();
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->domain, QStringLiteral("example.org"));
    EXPECT_EQ(destination->bundleID, QStringLiteral("org.mozilla.firefox"));
    EXPECT_EQ(destination->appName, QStringLiteral("Firefox"));

    // The node is changed behind the back of the insertion. The old domain stays until the next
    // capture, after which the outer page has no usable address and the inner one becomes the
    // outermost site.
    accessibility.node(outer).url = QStringLiteral("file:///home/user/page.html");
    EXPECT_EQ(insertion.destination()->domain, QStringLiteral("example.org")) << "derived once per capture";
    insertion.capture();
    EXPECT_EQ(insertion.destination()->domain, QStringLiteral("ads.example.net"))
        << "file pages give no domain";
}

TEST_F(InsertionFixture, WebWalkStopsAfterEightyElements) {
    // A web document 80 levels above the field is out of reach; 79 is not.
    for (int depth : {79, 80}) {
        accessibility.nodes.clear();
        AccessibleRef parent = accessibility.add(
            QStringLiteral("/doc"), {Role::WebDocument, {}, QStringLiteral("http://deep.example"), {}, {}});
        // Adds depth - 1 plain nodes between the document and the field. With depth 79 the
        // document is the 80th element when the field counts as the first, and with 80 it is the
        // 81st, just past the limit.
        for (int i = 1; i < depth; ++i) {
            parent = accessibility.add(QStringLiteral("/n%1").arg(i), {Role::Other, {}, {}, parent, {}});
        }
        const AccessibleRef field =
            accessibility.add(QStringLiteral("/field"), {Role::Other, {}, {}, parent, {}});
        EXPECT_EQ(insertion.webDomain(field).has_value(), depth < 80) << depth;
    }
}

TEST(DictationDestination, NormalizedDomain) {
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {"https://www.Example.COM/a?b", QStringLiteral("example.com")},
        {"HTTP://news.example.com", QStringLiteral("news.example.com")},
        {"ftp://example.com", std::nullopt},
        {"file:///etc/hosts", std::nullopt},
        {"https://www.", std::nullopt},
        {"not a url", std::nullopt},
    };
    for (const auto &[address, expected] : cases) {
        EXPECT_EQ(DictationDestination::normalizedDomain(address), expected) << address.toStdString();
    }
}
