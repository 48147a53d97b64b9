// The Ask AI screen's QML over the real screen, chat, home and root models:
// no QML warning, typing, sending, picking the note context and opening a
// cited note by objectName, a long thread that keeps its place, and a picture
// of each pane state in light and dark under build/screens/ask_ai/.

#include "AskAIScreenFixture.h"

#include "AccessiblePress.h"
#include "AskAIResponses.h"
#include "FrameCounter.h"
#include "MarkupProbe.h"
#include "QmlHarness.h"
#include "RunSync.h"
#include "ask_ai/AskAIMessagesModel.h"
#include "backend/APIError.h"
#include "home/HomeDestination.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/json/Rfc3339.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>

Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MainWindowPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AskAIPlugin)

namespace {

using Kind = HomeDestination::Kind;

const QString answerText = QStringLiteral(
    "## Launch plan\n"
    "We agreed on **May 12** for the launch.\n\n"
    "- Ada owns the *press kit*\n"
    "- Grace books the venue\n\n"
    "1. Freeze features\n"
    "2. Ship `v2.0`\n\n"
    "Details: [the brief](https://example.com/brief) and <script>alert(1)</script>.");

class AskAIView : public AskAIScreenFixture {
protected:
    AskAIView() { Theme::setShared(&theme); }
    ~AskAIView() override {
        harness.reset();
        Theme::setShared(nullptr);
    }

    void useScheme(bool dark) {
        themeDefaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        theme.refresh();
        scheme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    }
    QmlHarness &newHarness() {
        harness = std::make_unique<QmlHarness>();
        warnings.clear();
        UiKit::prepare(harness->engine());
        harness->collectWarnings(warnings);
        return *harness;
    }
    // The main window over a server with no conversations that answers any
    // question with one reply citing note 7, "Weekly standup".
    void openInTheMainWindow() {
        server.route("GET", QStringLiteral("/api/v1/ask-ai/conversations"),
                     AskAIResponses::noConversations());
        server.route("POST", QStringLiteral("/api/v1/ask-ai/query"),
                     AskAIResponses::answerCiting(7, QStringLiteral("Weekly standup")));
        routes.add(AskAIScreens::route, AskAIScreens::routeScreen());
        appear();
        useScheme(false);
        ASSERT_NE(newHarness().load(QUrl(QStringLiteral("qrc:/Corvane/MainWindow/qml/RootView.qml")),
                                    {{QStringLiteral("root"), QVariant::fromValue<QObject *>(root.get())}},
                                    QSize(1280, 760)),
                  nullptr)
            << harness->errors().join('\n').toStdString();
    }
    // The screen alone, over `screen`.
    QObject *loadView(AskAIScreenModel *screen, QSize size = QSize(1100, 720)) {
        QObject *view =
            newHarness().load(QUrl(QStringLiteral("qrc:/Corvane/AskAI/qml/AskAIView.qml")),
                              {{QStringLiteral("screen"), QVariant::fromValue<QObject *>(screen)}}, size);
        EXPECT_NE(view, nullptr) << harness->errors().join('\n').toStdString();
        return view;
    }
    QQuickItem *item(const QString &name) const {
        auto *found = harness->find<QQuickItem>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QQuickItem *item(const char *name) const { return item(QString::fromLatin1(name)); }
    // A delegate of a list view by its index.
    QQuickItem *delegate(const char *list, int index) const {
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(item(list), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, index));
        return entry;
    }
    // The item a Repeater made at `index`.
    QQuickItem *repeated(QQuickItem *repeater, int index) const {
        QQuickItem *entry = nullptr;
        EXPECT_NE(repeater, nullptr);
        if (repeater) {
            QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, index));
        }
        EXPECT_NE(entry, nullptr) << index;
        return entry;
    }
    QQuickItem *inside(QQuickItem *parent, const char *name) const {
        QQuickItem *found = parent ? parent->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isVisible());
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(harness->window(), button, Qt::NoModifier, centre);
    }
    void type(const QString &text) {
        for (const QChar c : text) {
            QTest::keyClick(harness->window(), c.toLatin1());
        }
    }
    void picture(const QString &state) {
        // No hover tooltip in the picture.
        QTest::mouseMove(harness->window(), QPoint(4, harness->window()->height() - 4));
        QTest::qWait(300);
        const QString path = harness->grab(QStringLiteral("ask_ai/ask-ai-") + state + '-' + scheme);
        EXPECT_FALSE(path.isEmpty()) << state.toStdString();
    }
    void expectNoWarnings() { EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString(); }

    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    std::unique_ptr<QmlHarness> harness;
    QStringList warnings;
    QString scheme;
};

TEST_F(AskAIView, EveryPaneStateInLightAndDark) {
    clock.setNow(at(20, 12));
    Note *standup = libraryNote(QStringLiteral("Weekly standup"), QStringLiteral("7"), 15, true);
    libraryNote(QStringLiteral("Launch brief"), QStringLiteral("8"), 17);
    libraryNote(QStringLiteral("Venue options"), QStringLiteral("9"), 18);
    AIConversation *launch = conversation(QStringLiteral("When do we launch?"), 11, at(20, 9));
    message(launch, QStringLiteral("USER"), QStringLiteral("When do we launch, and who owns what?"), at(20, 9));
    message(launch, QStringLiteral("ASSISTANT"), answerText, at(20, 9, 1), QStringLiteral("sent"),
            QStringLiteral(R"([{"noteId":7,"title":"Weekly standup","relevance":0.9},)"
                           R"({"noteId":8,"title":"Launch brief","relevance":0.7},)"
                           R"({"noteId":99,"title":"Not on this computer","relevance":0.2}])"));
    conversation(QStringLiteral("Budget review"), 12, at(19, 16), 8, QStringLiteral("Launch brief"));
    AIConversation *hiring = conversation(QStringLiteral("Hiring plan for the autumn"), 13, at(16, 10));
    hiring->setIsStarred(true);
    conversation(QStringLiteral("Kickoff notes"), 14, at(2, 10));
    context->save();
    const QList<AIConversation *> seeded = context->fetch<AIConversation>();

    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        useScheme(dark);
        fake.hold = false;
        fake.calls.clear();
        fake.answer = [](const AskAIRequest &) -> AskAIResponse {
            throw APIError::responseError(500, QByteArrayLiteral(R"({"message":"Quota reached"})"));
        };
        auto screen = makeScreen(&fake);
        ASSERT_NE(loadView(screen.get()), nullptr);
        ASSERT_TRUE(waitUntil([&] { return !screen->chat()->isRefreshing(); }));

        // Welcome, with the history sidebar by day.
        EXPECT_TRUE(item("welcomeState")->isVisible());
        EXPECT_FALSE(item("threadState")->isVisible());
        EXPECT_EQ(screen->history()->count(), 4);
        picture(QStringLiteral("welcome"));

        // Typing: Shift+Return is a new line, a suggestion replaces the text.
        click(item("welcomeComposer")->findChild<QQuickItem *>(QStringLiteral("mac.askAI.composer")));
        type(QStringLiteral("Hi"));
        QTest::keyClick(harness->window(), Qt::Key_Return, Qt::ShiftModifier);
        type(QStringLiteral("there"));
        EXPECT_EQ(screen->chat()->input(), QStringLiteral("Hi\nthere"));
        EXPECT_TRUE(fake.calls.size() == 1 && fake.calls.first().kind == QStringLiteral("list"));
        click(repeated(item("suggestionChips"), 1));
        EXPECT_EQ(screen->chat()->input(), QStringLiteral("What are my action items?"));

        // The note-context picker: search, arrow down, Return.
        click(item("welcomeComposer")->findChild<QQuickItem *>(QStringLiteral("contextChip")));
        ASSERT_TRUE(screen->showContextPicker());
        ASSERT_TRUE(waitUntil([&] { return item("pickerSearchField")->hasActiveFocus(); }));
        picture(QStringLiteral("context-picker"));
        type(QStringLiteral("week"));
        EXPECT_EQ(screen->picker()->count(), 1);
        QTest::keyClick(harness->window(), Qt::Key_Return);
        EXPECT_FALSE(screen->showContextPicker());
        EXPECT_EQ(screen->chat()->noteID(), 7);
        EXPECT_EQ(screen->contextTitle(), QStringLiteral("Weekly standup"));
        EXPECT_EQ(screen->chat()->input(), QStringLiteral("What are my action items?"));

        // Opening a conversation: the loading row over its cached messages.
        fake.hold = true;
        click(delegate("historyList", 0));
        ASSERT_TRUE(screen->chat()->isLoading());
        EXPECT_TRUE(item("threadState")->isVisible());
        picture(QStringLiteral("loading"));
        fake.release(int(fake.calls.size()) - 1);
        ASSERT_TRUE(waitUntil([&] { return !screen->chat()->isLoading(); }));
        fake.hold = false;

        // The thread: Markdown and the cited notes; a chip opens its note.
        ASSERT_EQ(screen->messages()->count(), 2);
        EXPECT_FALSE(harness->find<QQuickItem>(QStringLiteral("loadingRow"))->isVisible());
        picture(QStringLiteral("thread"));
        QQuickItem *answer = delegate("messageList", 1);
        ASSERT_NE(answer, nullptr);
        click(repeated(inside(answer, "sourceChips"), 0));
        ASSERT_TRUE(waitUntil([&] { return !shownNotes.isEmpty(); }));
        EXPECT_EQ(shownNotes.first(), standup);
        click(inside(answer, "copyButton"));
        EXPECT_EQ(copied.last(), answerText);

        // Sending: the question shows at once with the thinking row.
        click(item("newChatButton"));
        EXPECT_TRUE(item("welcomeState")->isVisible());
        ASSERT_TRUE(waitUntil([&] {
            return item("welcomeComposer")->findChild<QQuickItem *>(QStringLiteral("mac.askAI.composer"))->hasActiveFocus();
        }));
        fake.hold = true;
        type(QStringLiteral("Who books the venue?"));
        QTest::keyClick(harness->window(), Qt::Key_Return);
        ASSERT_TRUE(screen->chat()->isSending());
        EXPECT_EQ(fake.calls.last().request->question, QStringLiteral("Who books the venue?"));
        ASSERT_TRUE(waitUntil([&] { return item("threadState")->isVisible(); }));
        EXPECT_TRUE(harness->find<QQuickItem>(QStringLiteral("sendingRow"))->isVisible());
        picture(QStringLiteral("sending"));

        // Error: the question stays with "Try sending again", the error line above the composer.
        fake.release(int(fake.calls.size()) - 1);
        ASSERT_TRUE(waitUntil([&] { return !screen->chat()->isSending(); }));
        fake.hold = false;
        EXPECT_EQ(screen->errorText(), QStringLiteral("Quota reached"));
        EXPECT_TRUE(inside(item("composerArea"), "errorRow")->isVisible());
        QQuickItem *failed = delegate("messageList", 0);
        ASSERT_NE(failed, nullptr);
        EXPECT_TRUE(inside(failed, "retryButton")->isVisible());
        picture(QStringLiteral("error"));
        fake.answer = [](const AskAIRequest &request) {
            return AskAIResponse{200,
                                 true,
                                 QStringLiteral("ok"),
                                 AskAIData{21,
                                           {900, QStringLiteral("ASSISTANT"),
                                            QStringLiteral("Grace books the venue (%1).").arg(request.question),
                                            std::nullopt, QStringLiteral("2026-01-20T12:00:05Z")}},
                                 {}};
        };
        click(inside(failed, "retryButton"));
        ASSERT_TRUE(waitUntil([&] { return !screen->chat()->isSending() && screen->messages()->count() == 2; }));
        EXPECT_EQ(screen->errorText(), QString());

        // The history searched by title.
        click(item("askAISearchField"));
        type(QStringLiteral("budget"));
        EXPECT_EQ(screen->chat()->search(), QStringLiteral("budget"));
        EXPECT_EQ(screen->history()->count(), 1);
        picture(QStringLiteral("history-search"));
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        EXPECT_EQ(screen->history()->count(), 5);
        click(repeated(item("historyFilterSegments"), 1));
        EXPECT_TRUE(screen->chat()->favoritesOnly());
        EXPECT_EQ(screen->history()->count(), 1);
        picture(QStringLiteral("history-favorites"));
        click(repeated(item("historyFilterSegments"), 0));

        // Offline: the notice and no sending.
        connectivity.setOnline(false);
        EXPECT_TRUE(item("askAIOfflineNotice")->isVisible());
        EXPECT_FALSE(item("threadComposer")->findChild<QQuickItem *>(QStringLiteral("sendButton"))->isEnabled());
        picture(QStringLiteral("offline"));
        connectivity.setOnline(true);

        expectNoWarnings();

        // The compact panel of a note.
        auto panel = makeScreen(&fake, standup, true);
        ASSERT_NE(loadView(panel.get(), QSize(420, 640)), nullptr);
        ASSERT_TRUE(waitUntil([&] { return !panel->chat()->isRefreshing() && !panel->chat()->isLoading(); }));
        EXPECT_TRUE(item("compactHeader")->isVisible());
        EXPECT_FALSE(item("askAISidebar")->isVisible());
        picture(QStringLiteral("compact-welcome"));
        expectNoWarnings();
        harness.reset();

        // The next scheme starts from the seeded history again.
        for (AIConversation *asked : context->fetch<AIConversation>()) {
            if (!seeded.contains(asked)) {
                context->remove(asked);
            }
        }
        context->save();
    }
}

// Conversation and note titles, questions, answers and cited titles that look
// like markup are shown as written in the history, the window's title, the
// thread, the source chips and the context picker, and their images are
// never fetched.
TEST_F(AskAIView, DataThatLooksLikeMarkupIsShownAsWritten) {
    clock.setNow(at(20, 12));
    MarkupProbe probe;
    const QString title = probe.text(QStringLiteral("conversation"));
    const QString noteTitle = probe.text(QStringLiteral("note"));
    const QString question = probe.text(QStringLiteral("question"));
    const QString answer = probe.text(QStringLiteral("answer"));
    const QString cited = probe.text(QStringLiteral("cited"));
    libraryNote(noteTitle, QStringLiteral("7"), 15);
    AIConversation *open = conversation(title, 11, at(20, 9), 7, noteTitle);
    message(open, QStringLiteral("USER"), question, at(20, 9));
    const QJsonArray citations{QJsonObject{{"noteId", 7}, {"title", cited}, {"relevance", 0.9}}};
    message(open, QStringLiteral("ASSISTANT"), answer, at(20, 9, 1), QStringLiteral("sent"),
            QString::fromUtf8(QJsonDocument(citations).toJson(QJsonDocument::Compact)));
    useScheme(false);
    auto screen = makeScreen(&fake);
    ASSERT_NE(loadView(screen.get()), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !screen->chat()->isRefreshing(); }));
    QQuickWindow *window = harness->window();
    const auto expectShown = [&](const QStringList &texts) {
        for (const QString &data : texts) {
            EXPECT_TRUE(waitUntil([&] { return probe.shows(window, data); }, std::chrono::seconds(5)))
                << data.toStdString() << "\nshown:\n"
                << probe.shownProbeTexts(window).join('\n').toStdString();
        }
        EXPECT_EQ(probe.problems(window), QStringList());
    };
    // The history and the context picker of a new chat.
    expectShown({title, noteTitle});
    click(item("welcomeComposer")->findChild<QQuickItem *>(QStringLiteral("contextChip")));
    ASSERT_TRUE(screen->showContextPicker());
    expectShown({noteTitle});
    QTest::keyClick(harness->window(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !screen->showContextPicker(); }));

    // The open conversation: its title, its thread and the cited note.
    runSync(screen->chat()->select(open));
    ASSERT_TRUE(waitUntil([&] { return screen->messages()->count() == 2; }));
    expectShown({title, noteTitle, question, answer, cited});
    picture(QStringLiteral("markup-as-text"));
    EXPECT_EQ(probe.requestsAfter(), QStringList());
    expectNoWarnings();
    harness.reset();
}

TEST_F(AskAIView, TheWelcomeColumnIsCentredAtEveryWidth) {
    useScheme(false);
    auto screen = makeScreen(&fake);
    const auto centre = [](QQuickItem *item) {
        return item->mapToScene(QPointF(item->width() / 2, 0)).x();
    };
    // From wide to narrow, through the widths where the chips no longer fit on one line.
    for (int width = 1100; width >= 860; width -= 10) {
        SCOPED_TRACE(width);
        ASSERT_NE(loadView(screen.get(), QSize(width, 720)), nullptr);
        QQuickItem *welcome = item("welcomeState");
        QQuickItem *composer = item("welcomeComposer");
        QQuickItem *suggestions = item("suggestions");
        ASSERT_TRUE(welcome && composer && suggestions);
        EXPECT_NEAR(centre(composer), centre(welcome), 1.0);
        EXPECT_LE(suggestions->width(), composer->width() + 0.5) << "the chips stay inside the column";
        // Each line of chips is centred, a short last line too.
        QMap<int, std::pair<double, double>> lines; // top → left and right edges
        for (int i = 0; i < 3; ++i) {
            QQuickItem *chip = repeated(item("suggestionChips"), i);
            ASSERT_NE(chip, nullptr);
            const QRectF rect = chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()));
            auto &edges = lines[qRound(rect.top())];
            edges.first = edges.second == 0 ? rect.left() : std::min(edges.first, rect.left());
            edges.second = std::max(edges.second, rect.right());
        }
        for (auto line = lines.cbegin(); line != lines.cend(); ++line) {
            EXPECT_NEAR((line->first + line->second) / 2, centre(welcome), 1.0)
                << "the line at " << line.key();
        }
    }
    expectNoWarnings();
}

TEST_F(AskAIView, LongThreadKeepsItsPlaceWhenOlderMessagesLoad) {
    AIConversation *open = conversation(QStringLiteral("Long"), 11, at(20, 9));
    for (int i = 0; i < 500; ++i) {
        message(open, i % 2 ? QStringLiteral("ASSISTANT") : QStringLiteral("USER"),
                QStringLiteral("Message %1 with a few words to wrap a little in the thread.").arg(i),
                at(10, 0).addSecs(60 * i));
    }
    useScheme(false);
    auto screen = makeScreen(&fake);
    ASSERT_NE(loadView(screen.get()), nullptr);
    runSync(screen->chat()->select(open));
    ASSERT_EQ(screen->messages()->count(), 500);
    auto *list = item("messageList");
    // The thread opens at its end.
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *last = delegate("messageList", 499);
        const qreal top = list->property("contentY").toReal();
        return last && last->y() >= top && last->y() + last->height() <= top + list->height() + 1;
    }));

    // Scroll to the middle, note what is at the top.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 250), Q_ARG(int, 1 /* Beginning */));
    QTest::qWait(50);
    const auto topRow = [&] {
        const qreal y = list->property("contentY").toReal() + list->height() / 2;
        int index = -1;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, list->width() / 2),
                                  Q_ARG(qreal, y));
        return index < 0 ? QString() : screen->messages()->value(index, QStringLiteral("text")).toString();
    };
    const QString before = topRow();
    ASSERT_TRUE(before.startsWith(QStringLiteral("Message 2"))) << before.toStdString();

    // Forty older messages arrive above.
    for (int i = 0; i < 40; ++i) {
        message(open, QStringLiteral("USER"), QStringLiteral("Older %1").arg(i), at(9, 0).addSecs(60 * i));
    }
    screen->chat()->reloadLocal();
    ASSERT_EQ(screen->messages()->count(), 540);
    QTest::qWait(50);
    EXPECT_EQ(topRow(), before);
    expectNoWarnings();
    harness.reset();
}

// A fixture with a thread of 500 messages stored on this computer, which the
// server sends back with later times than the stored ones.
class AskAILongThread : public AskAIView {
protected:
    AIConversation *longThread() {
        AIConversation *open = conversation(QStringLiteral("Long"), 11, at(20, 9));
        QList<AIServerMessage> served;
        for (int i = 0; i < 500; ++i) {
            const QString role = i % 2 ? QStringLiteral("ASSISTANT") : QStringLiteral("USER");
            const QString text = i % 2 ? answerText : QStringLiteral("Question %1 about the launch?").arg(i);
            message(open, role, text, at(10, 0).addSecs(60 * i))->setServerId(5000 + i);
            served.append({5000 + i, role, text, Rfc3339::format(at(12, 0).addSecs(60 * i)), std::nullopt});
        }
        context->save();
        fake.detail = [served](qint64 id) {
            return AIConversationDetailResponse{
                200,
                true,
                QStringLiteral("ok"),
                AIConversationDetailData{id, QStringLiteral("Long"), {}, {}, {}, served, {500, {}, 1, {}, 1}},
                {}};
        };
        return open;
    }
};

// A long thread stored on this computer, opened again while the server
// sends its messages back with later times than the stored ones: once it is
// laid out at its end, the screen draws nothing more (the list had been
// gliding an unseen current-row marker towards the first message).
TEST_F(AskAILongThread, AnOpenedThreadAtRestDrawsNoFrame) {
    AIConversation *open = longThread();
    useScheme(false);
    auto screen = makeScreen(&fake);
    ASSERT_NE(loadView(screen.get()), nullptr);
    FrameCounter frames(harness->window());
    ASSERT_TRUE(frames.waitForRest());

    runSync(screen->chat()->select(open));
    ASSERT_EQ(screen->messages()->count(), 500);
    ASSERT_EQ(callsOf(QStringLiteral("detail")), 1);
    frames.waitForRest();
    EXPECT_EQ(frames.framesDuring(), 0);
    expectNoWarnings();
    harness.reset();
}

// A long thread of answers opened: once its rows have their real heights, the
// list shows its very end, the last answer's buttons whole above the
// composer (the rows' first guessed heights had left it some 50 px short).
TEST_F(AskAILongThread, ALongThreadOpensAtItsVeryEnd) {
    AIConversation *open = longThread();
    useScheme(false);
    auto screen = makeScreen(&fake);
    ASSERT_NE(loadView(screen.get()), nullptr);
    FrameCounter frames(harness->window());
    runSync(screen->chat()->select(open));
    ASSERT_EQ(screen->messages()->count(), 500);
    ASSERT_TRUE(frames.waitForRest());

    auto *list = item("messageList");
    const auto expectLastButtonsShown = [&] {
        QQuickItem *last = delegate("messageList", 499);
        ASSERT_NE(last, nullptr);
        QQuickItem *actions = inside(last, "answerActions");
        ASSERT_NE(actions, nullptr);
        const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        const QRectF buttons = actions->mapRectToScene(QRectF(0, 0, actions->width(), actions->height()));
        EXPECT_GE(buttons.top(), shown.top());
        EXPECT_LE(buttons.bottom(), shown.bottom())
            << "buttons end at " << buttons.bottom() << ", the list at " << shown.bottom();
    };
    {
        SCOPED_TRACE("opened");
        expectLastButtonsShown();
    }
    // The pane gets lower (a taller composer, a smaller window): the end stays in view.
    auto *view = qobject_cast<QQuickItem *>(harness->root());
    ASSERT_NE(view, nullptr);
    view->setHeight(view->height() - 120);
    ASSERT_TRUE(frames.waitForRest());
    {
        SCOPED_TRACE("pane lower");
        expectLastButtonsShown();
    }
    expectNoWarnings();
    harness.reset();
}

// A long thread opened, into the empty screen, after a new chat, or in place
// of another thread: the list makes only rows that show once it stands at its
// end (its first row had been made as the list's current row, out of sight).
TEST_F(AskAILongThread, OpeningMakesOnlyTheRowsThatShow) {
    enum class From { nothing, newChat, otherThread };
    const struct {
        const char *name;
        From from;
    } cases[] = {
        {"into the empty screen", From::nothing},
        {"after a new chat", From::newChat},
        {"in place of another thread", From::otherThread},
    };
    AIConversation *open = longThread();
    AIConversation *other = conversation(QStringLiteral("Short"), std::nullopt, at(19, 9));
    message(other, QStringLiteral("USER"), QStringLiteral("A short question?"), at(19, 9));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        useScheme(false);
        auto screen = makeScreen(&fake);
        ASSERT_NE(loadView(screen.get()), nullptr);
        FrameCounter frames(harness->window());
        if (c.from == From::newChat) {
            runSync(screen->chat()->select(open));
            ASSERT_TRUE(frames.waitForRest());
            screen->newChat();
        } else if (c.from == From::otherThread) {
            runSync(screen->chat()->select(other));
        }
        ASSERT_TRUE(frames.waitForRest());

        // Every row the list makes from here on, by its index.
        auto *list = item("messageList");
        auto *content = list->property("contentItem").value<QQuickItem *>();
        ASSERT_NE(content, nullptr);
        const auto rowIndex = [](const QQuickItem *child) {
            const QString name = child->objectName();
            return name.startsWith(QLatin1String("messageRow")) ? name.mid(10).toInt() : -1;
        };
        QSet<int> made;
        const auto note = [&](const QQuickItem *child) {
            if (rowIndex(child) >= 0) {
                made.insert(rowIndex(child));
            }
        };
        QSet<const QQuickItem *> seen;
        for (const QQuickItem *child : content->childItems()) {
            seen.insert(child);
        }
        QObject watching; // ends the watch when it leaves
        QObject::connect(content, &QQuickItem::childrenChanged, &watching, [&] {
            for (const QQuickItem *child : content->childItems()) {
                if (!seen.contains(child)) {
                    seen.insert(child);
                    note(child); // named when made, or once its name binding runs
                    QObject::connect(child, &QObject::objectNameChanged, &watching, [&note, child] { note(child); });
                }
            }
        });
        runSync(screen->chat()->select(open));
        ASSERT_EQ(screen->messages()->count(), 500);
        ASSERT_TRUE(frames.waitForRest());
        QObject::disconnect(content, nullptr, &watching, nullptr);

        // The rows the list holds, each in view (an edge may stand in the spacing).
        const qreal spacing = list->property("spacing").toReal();
        const QRectF shown(0, list->property("contentY").toReal() - spacing, list->width(),
                           list->height() + 2 * spacing);
        QSet<int> held;
        for (int index = 0; index < 500; ++index) {
            if (QQuickItem *row = delegate("messageList", index)) {
                EXPECT_TRUE(shown.intersects(QRectF(row->x(), row->y(), row->width(), row->height()))) << index;
                held.insert(index);
            }
        }
        ASSERT_TRUE(held.contains(499));
        const int first = *std::min_element(held.cbegin(), held.cend());
        // Made on the way: only rows at the end (the one just above the shown
        // ones may be made while the rows take their real heights).
        for (const int index : std::as_const(made)) {
            EXPECT_GE(index, first - 1) << "row " << index << " made, rows from " << first << " show";
        }
        // Nothing is kept out of sight.
        for (const QQuickItem *child : content->childItems()) {
            if (rowIndex(child) >= 0) {
                EXPECT_TRUE(held.contains(rowIndex(child))) << "row " << rowIndex(child) << " kept";
            }
        }
        expectNoWarnings();
        harness.reset();
    }
}

TEST_F(AskAIView, AsksTheServerAndOpensTheCitedNote) {
    Note *standup = libraryNote(QStringLiteral("Weekly standup"), QStringLiteral("7"), 3, true);
    ASSERT_NO_FATAL_FAILURE(openInTheMainWindow());

    model->selectDestination(Kind::askAI);
    ASSERT_EQ(root->detailRoute(), QStringLiteral("askAI"));
    ASSERT_TRUE(waitUntil([&] { return harness->find<QQuickItem>(QStringLiteral("mac.askAI")) != nullptr; }));
    ASSERT_TRUE(waitUntil(
        [&] { return !server.requests("GET", QStringLiteral("/api/v1/ask-ai/conversations")).isEmpty(); }));

    QQuickItem *composer = item("welcomeComposer")->findChild<QQuickItem *>(QStringLiteral("mac.askAI.composer"));
    click(composer);
    type(QStringLiteral("When is the launch?"));
    QTest::keyClick(harness->window(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !server.requests("POST", QStringLiteral("/api/v1/ask-ai/query")).isEmpty(); }));
    const QJsonObject body =
        QJsonDocument::fromJson(server.requests("POST", QStringLiteral("/api/v1/ask-ai/query")).first().body).object();
    EXPECT_EQ(body.value(QStringLiteral("question")).toString(), QStringLiteral("When is the launch?"));
    EXPECT_FALSE(body.contains(QStringLiteral("noteId")));

    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *answer = delegate("messageList", 1);
        auto *chips = answer ? answer->findChild<QQuickItem *>(QStringLiteral("sourceChips")) : nullptr;
        return chips && chips->property("count").toInt() == 1;
    }));
    QTest::qWait(300);
    harness->grab(QStringLiteral("ask_ai/ask-ai-main-window-answer-light"));
    click(repeated(delegate("messageList", 1)->findChild<QQuickItem *>(QStringLiteral("sourceChips")), 0));
    ASSERT_TRUE(waitUntil([&] { return root->pathDepth() == 1; }));
    EXPECT_EQ(root->currentNote(), standup);
    EXPECT_EQ(model->selectionKind(), Kind::notes);
    EXPECT_EQ(root->detailRoute(), QStringLiteral("note"));
    expectNoWarnings();
}

// An assistive technology's press acts on every button of the Ask AI screen
// as a click does: the sidebar, the composer's context chip, the welcome
// suggestions, an answer's cited source. A press that opens
// the note is undone before the next.
TEST_F(AskAIView, EveryButtonActsOnAnAccessiblePress) {
    libraryNote(QStringLiteral("Weekly standup"), QStringLiteral("7"), 3, true);
    ASSERT_NO_FATAL_FAILURE(openInTheMainWindow());
    model->selectDestination(Kind::askAI);
    ASSERT_TRUE(waitUntil([&] { return harness->find<QQuickItem>(QStringLiteral("mac.askAI")) != nullptr; }));
    QQuickItem *composer =
        item("welcomeComposer")->findChild<QQuickItem *>(QStringLiteral("mac.askAI.composer"));
    click(composer);
    type(QStringLiteral("When is the launch?"));
    QTest::keyClick(harness->window(), Qt::Key_Return);
    const auto answered = [&] {
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem *answer = harness->find<QQuickItem>(QStringLiteral("messageList"))
                                     ? delegate("messageList", 1)
                                     : nullptr;
            auto *chips = answer ? answer->findChild<QQuickItem *>(QStringLiteral("sourceChips")) : nullptr;
            return chips && chips->property("count").toInt() == 1;
        }));
        QTest::qWait(300);
    };
    answered();

    const auto onScreen = [&](QQuickItem *control) {
        for (QQuickItem *up = control; up; up = up->parentItem()) {
            if (up->objectName() == "mac.askAI" ||
                QByteArray(up->metaObject()->className()) == "QQuickOverlay") {
                return true;
            }
        }
        return false;
    };
    QObject *screen = item("mac.askAI")->property("screen").value<QObject *>();
    ASSERT_NE(screen, nullptr);
    const AccessiblePress::Result result = AccessiblePress::pressAll(
        [&] { return harness->window()->contentItem(); }, {root.get(), model.get(), screen},
        [&] {
            if (root->pathDepth() > 0) {
                root->back();
                model->selectDestination(Kind::askAI);
                answered();
            }
        },
        // A second question is not sent: its answer is not scripted.
        [&](QQuickItem *control) { return !onScreen(control) || control->objectName() == "sendButton"; });
    EXPECT_TRUE(result.inert.isEmpty()) << result.inert.join('\n').toStdString();
    for (const QString file : {QStringLiteral("AskAIComposer.qml"), QStringLiteral("AskAIMessageRow.qml")}) {
        EXPECT_TRUE(result.files.contains(file)) << file.toStdString() << " not pressed; pressed:\n"
                                                 << result.pressed.join('\n').toStdString();
    }
    expectNoWarnings();
}

} // namespace
