/*
 * Checks how a craft's type and text decide what can be studied, and how the sheet model loads,
 * keeps and closes, with no window involved. The fixture saves a craft in a store inside a
 * temporary directory, builds a model over it with a fake backend and runs load to its end.
 * Results are then compared in three places: the model, the craft in the fixture's context, and
 * the row as a second context reads it. The fake's answer must be set before load runs. Expected
 * texts are table keys, because StudyTexts replaces the language tables while a fixture lives.
 */
#include "StudyTexts.h"

#include "library/Craft.h"
#include "library/LibrarySchema.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"
#include "study/CraftDetailsRepositoryProtocol.h"
#include "study/StudyCraft.h"
#include "study/StudyCraftSheetModel.h"
#include "study/StudyCraftSummary.h"

#include "RunSync.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

using Content = StudyCraftSheetModel::Content;
using Kind = StudyCraft::Kind;

namespace {

const QString quizText = QStringLiteral(
    R"({"questions":[{"question":"Capital of France?","options":[{"id":"a","text":"Paris"},{"id":"b","text":"Rome"}],"correctOptionId":"a"}]})");
// Holds two questions where quizText holds one, so a count of 2 shows which text a sheet ended up
// with.
const QString twoQuestions = QStringLiteral(
    R"({"questions":[{"question":"Q1","options":[{"id":"a","text":"A"}],"correctOptionId":"a"},)"
    R"({"question":"Q2","options":[{"id":"a","text":"A"}],"correctOptionId":"a"}]})");
const QString deckText = QStringLiteral(
    R"({"cards":[{"front":"Mitochondria","back":"Powerhouse"},{"front":"Ribosome","back":"Makes proteins"},{"front":"Nucleus","back":"Holds DNA"}]})");

// The backend's copy of a craft: the text it answers, or a failure.
struct FakeDetails : CraftDetailsRepositoryProtocol {
    std::optional<QString> text; // none: the fetch fails
    QList<qint64> requested;

    QCoro::Task<CraftDetailsDTO> fetchCraftDetails(qint64 craftId, RequestContext) override {
        // Noted before the failure check, so a fetch that fails still counts as a request; the
        // failing rows of LoadStates expect {7}.
        requested.append(craftId);
        if (!text) {
            // The co_return below makes this a coroutine, so the exception is kept in the task and
            // reaches whoever awaits it, not the line that makes the call.
            throw std::runtime_error("offline");
        }
        CraftDetailsDTO details;
        details.id = craftId;
        details.text = *text;
        co_return details;
    }
};

} // namespace

// A type that names a kind wins over the text, in any letter case. For another type the text
// decides: it must open with a brace after optional white space and hold a quiz or a deck, so
// "Here: " or a code fence in front rules it out.
TEST(StudyKind, TypeFirstThenABraceAndAParse) {
    struct Case {
        const char *name;
        QString type;
        QString text;
        std::optional<Kind> kind;
        // None means no count, which is not the same as 0: a quiz type with an empty text has a
        // kind and still expects none.
        std::optional<qint64> items;
    } cases[] = {
        {"quiz type in any case, empty text", "QuIz", "", Kind::Quiz, std::nullopt},
        {"flashcard type", "FlashCard", deckText, Kind::Flashcards, 3},
        {"flashcards type with a quiz text counts no cards", "flashcards", quizText, Kind::Flashcards, std::nullopt},
        {"other type, deck after white space", "summary", "  \n" + deckText, Kind::Flashcards, 3},
        {"other type, quiz", "summary", twoQuestions, Kind::Quiz, 2},
        {"other type, JSON further on", "summary", "Here: " + quizText, std::nullopt, std::nullopt},
        {"other type, brace but no content", "translate", "{\"text\":\"Hola\"}", std::nullopt, std::nullopt},
        {"quiz in a code fence", "summary", "```json\n" + quizText + "\n```", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StudyCraft::studyKind(c.type, c.text), c.kind);
        EXPECT_EQ(StudyCraft::studyItemCount(c.type, c.text), c.items);
    }
}

// A saved craft in a fresh account library, the sheet over it and a fake backend.
class StudySheet : public ::testing::Test {
protected:
    StudySheet() {
        // The members are built before this body runs, so dir already names a real directory.
        container = StoreContainer::open(dir.filePath(QStringLiteral("Library.store")), LibrarySchema::accountSchema());
        context = std::make_unique<StoreContext>(container);
    }

    Craft *craft(const QString &type, const QString &text, std::optional<qint64> serverId) {
        auto *made = new Craft;
        // LoadStates puts several crafts in one store and storedText finds its row by this id, so
        // each craft needs its own.
        made->setId(QUuid::createUuid());
        made->setCraftType(type);
        made->setCraftText(text);
        made->setServerCraftId(serverId);
        made->setTimestamp(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
        context->insert(made);
        // Saved before a model sees it, so that storedText can tell a change held only in the
        // context from one that reached the store.
        context->save();
        return made;
    }

    std::unique_ptr<StudyCraftSheetModel> sheet(Craft *studied) {
        // The model gets a bare pointer to the context, so it must be gone before the fixture is.
        // The two header actions are left out and stay empty.
        return std::make_unique<StudyCraftSheetModel>(
            studied, QStringLiteral("Biology"), StudyCraftSheetModel::Dependencies{details, context.get()});
    }

    // The craft's text as stored in the file.
    QString storedText(Craft *studied) {
        // A second context fetches its own objects, so an unsaved text in the fixture's context
        // does not show here.
        StoreContext other(container);
        for (Craft *found : other.fetch<Craft>()) {
            if (found->id() == studied->id()) {
                return found->craftText();
            }
        }
        // No case expects this value, so a lost row fails instead of passing for an empty text.
        return QStringLiteral("<missing>");
    }

    // Members are destroyed from last to first: the context goes before the container's handle,
    // and both before the directory with the store file. Keep this order.
    StudyTexts texts;
    QTemporaryDir dir;
    QSharedPointer<StoreContainer> container;
    std::unique_ptr<StoreContext> context;
    std::shared_ptr<FakeDetails> details = std::make_shared<FakeDetails>();
};

TEST_F(StudySheet, LoadStates) {
    struct Case {
        const char *name;
        QString type;
        QString stored;
        std::optional<qint64> serverId;
        std::optional<QString> fetched; // none: the fetch fails
        Content content;
        // Separate from fetched: in the first row the backend would answer the very text that is
        // stored, so only the list of requests shows that it was not asked.
        bool requests;
        QString storedAfter;
        QString unavailableTitle;
    } cases[] = {
        {"stored quiz, no request", "quiz", quizText, 7, quizText, Content::Quiz, false, quizText, ""},
        {"stored deck", "flashcards", deckText, 7, std::nullopt, Content::Flashcards, false, deckText, ""},
        {"empty quiz, fetched and kept", "quiz", "", 7, twoQuestions, Content::Quiz, true, twoQuestions, ""},
        {"no backend id", "quiz", "", std::nullopt, quizText, Content::Unavailable, false, "",
         "quiz.intro.empty.title"},
        {"fetch fails, quiz texts", "quiz", "", 7, std::nullopt, Content::Unavailable, true, "",
         "quiz.intro.empty.title"},
        {"fetch fails, deck texts", "flashcards", "", 7, std::nullopt, Content::Unavailable, true, "",
         "flashcard.empty.title"},
        {"the kind picks the parser", "flashcards", "", 7, quizText, Content::Unavailable, true, "",
         "flashcard.empty.title"},
        {"a fetched text that does not parse is not kept", "quiz", "[]", 7, "not json", Content::Unavailable, true,
         "[]", "quiz.intro.empty.title"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        details->text = c.fetched;
        // One fake serves all the rows, so ids from earlier rows must go before this row's are
        // compared.
        details->requested.clear();
        Craft *studied = craft(c.type, c.stored, c.serverId);
        auto model = sheet(studied);
        // A stored text that parses does not shorten this: load settles the content, not the
        // constructor.
        EXPECT_EQ(model->content(), Content::Loading);
        runSync(model->load());
        EXPECT_EQ(model->content(), c.content);
        // The optional is read only where a request is expected, so a row without a backend id
        // must have requests set to false.
        EXPECT_EQ(details->requested, c.requests ? QList<qint64>{*c.serverId} : QList<qint64>{});
        EXPECT_EQ(studied->craftText(), c.storedAfter);
        EXPECT_EQ(storedText(studied), c.storedAfter);
        EXPECT_EQ(model->quiz() != nullptr, c.content == Content::Quiz);
        EXPECT_EQ(model->flashcards() != nullptr, c.content == Content::Flashcards);
        if (c.content == Content::Unavailable) {
            EXPECT_EQ(model->texts().value("unavailableTitle").toString(), c.unavailableTitle);
        }
    }
}

TEST_F(StudySheet, ASecondOpeningNeedsNoRequestAndStartsAFreshAttempt) {
    details->text = twoQuestions;
    Craft *studied = craft(QStringLiteral("quiz"), QString(), 42);
    auto first = sheet(studied);
    runSync(first->load());
    // Gives the first model an answer and a phase past the intro, neither of which the second may
    // take over.
    first->quiz()->start();
    first->quiz()->select(QStringLiteral("a"));
    EXPECT_EQ(first->quiz()->quiz()->phase(), QuizViewModel::QuizPhase::Question);

    auto second = sheet(studied);
    runSync(second->load());
    // Still one request after two loads: the first kept the text in the craft and the second
    // parsed it from there.
    EXPECT_EQ(details->requested, QList<qint64>{42});
    ASSERT_NE(second->quiz(), nullptr);
    EXPECT_EQ(second->quiz()->quiz()->phase(), QuizViewModel::QuizPhase::Intro);
    EXPECT_TRUE(second->quiz()->quiz()->selections().isEmpty());
    EXPECT_EQ(second->quiz()->quiz()->noteTitle(), QStringLiteral("Biology"));
}

TEST_F(StudySheet, AFailedSaveKeepsThePreviousTextInTheStoreAndShowsTheFetchedOne) {
    details->text = twoQuestions;
    // Not JSON, so load cannot use it and turns to the backend.
    Craft *studied = craft(QStringLiteral("quiz"), QStringLiteral("stale"), 9);
    // Makes SQLite refuse a change to an existing Craft row. It is added after the craft is saved,
    // so the row with the old text is in place.
    container->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Craft "
                                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END"),
                       {}, StoreError::Kind::Save);
    QStringList lines;
    const Log::Sink previous = Log::setSink([&](const QString &line) { lines.append(line); });

    auto model = sheet(studied);
    runSync(model->load());
    // Put back before the first ASSERT, which returns from the test on failure and would leave a
    // sink that refers to a dead list.
    Log::setSink(previous);

    ASSERT_EQ(model->content(), Content::Quiz);
    EXPECT_EQ(model->quiz()->quiz()->questionCount(), 2) << "shown from memory";
    EXPECT_EQ(studied->craftText(), QStringLiteral("stale")) << "the context holds the previous text again";
    EXPECT_EQ(lines.filter(QStringLiteral("fetched craft text")).size(), 1) << lines.join('\n').toStdString();

    // The next save of the context, once the store takes it, writes no text
    // that was never saved here.
    container->execute(QStringLiteral("DROP TRIGGER refuse"), {}, StoreError::Kind::Save);
    context->save();
    EXPECT_EQ(storedText(studied), QStringLiteral("stale"));
}

TEST_F(StudySheet, HeaderActionsCloseOnlyAfterTheyReturn) {
    Craft *studied = craft(QStringLiteral("quiz"), quizText, 1);
    bool deleted = false;
    CancelToken gate;
    // An action that waits until the gate opens.
    auto waiting = [&]() -> QCoro::Task<void> {
        try {
            // Far longer than the test runs, so the cancel below is what ends it. The error is
            // caught, so the action returns normally.
            auto opened = SystemSleeper::shared().sleep(std::chrono::hours(24), gate);
            co_await std::move(opened);
        } catch (const CancelledError &) {
        }
        deleted = true;
    };
    // The third entry, for regenerate, is empty; the fourth is what remove runs. The model is
    // declared after the flag, the gate and the closure, so it is destroyed before what the action
    // refers to.
    StudyCraftSheetModel model(studied, QString(), {details, context.get(), {}, waiting});
    int dismissed = 0;
    QObject::connect(&model, &StudyCraftSheetModel::dismissRequested, [&] { ++dismissed; });
    EXPECT_FALSE(model.showsNoteTitle());

    model.remove();
    // The action still waits on the gate, so nothing may ask to close yet.
    EXPECT_EQ(dismissed, 0);
    gate.cancel();
    ASSERT_TRUE(waitUntil([&] { return dismissed == 1; }));
    EXPECT_TRUE(deleted);

    model.regenerate(); // without an action it closes at once
    ASSERT_TRUE(waitUntil([&] { return dismissed == 2; }));
}

TEST_F(StudySheet, TheSummaryFollowsTheCraftsText) {
    Craft *studied = craft(QStringLiteral("flashcards"), deckText, 1);
    StudyCraftSummary summary = StudyCraftSummary::of(*studied);
    EXPECT_TRUE(summary.studyable());
    EXPECT_EQ(summary.icon(), QStringLiteral("rectangle.on.rectangle.angled"));
    EXPECT_EQ(summary.title(), QStringLiteral("flashcard.card.title"));
    // Three cards pick the plural row, "flashcard.card.subtitle.other %d", and 3 takes the place
    // of %d.
    EXPECT_EQ(summary.subtitle(), QStringLiteral("flashcard.card.subtitle.other 3"));
    EXPECT_EQ(summary.startText(), QStringLiteral("flashcard.card.start"));

    studied->setCraftText(QStringLiteral("not yet"));
    // Made anew after the text changes. The type alone still names the kind, so the craft stays
    // studyable without a count.
    summary = StudyCraftSummary::of(*studied);
    EXPECT_FALSE(summary.hasSubtitle()) << "no count when the text does not parse";
    EXPECT_TRUE(summary.studyable());

    // This type names no kind, so the icon and texts below come from parsing the text as a quiz.
    Craft *quiz = craft(QStringLiteral("summary"), twoQuestions, 2);
    summary = StudyCraftSummary::of(*quiz);
    EXPECT_EQ(summary.icon(), QStringLiteral("checklist"));
    EXPECT_EQ(summary.subtitle(), QStringLiteral("quiz.card.subtitle.other 2"));
    EXPECT_EQ(summary.startText(), QStringLiteral("quiz.card.start"));
}
