/*
 * Checks how a NoteToolsViewModel sorts a note's crafts, generates and regenerates them, and loads
 * the list of craft types. A scripted server answers the requests and records them, while a test
 * clock holds the model's waits until a test advances it, so three-second pauses cost no real
 * time. A typical test sets up the note and routes, makes a model, starts an operation, adds a
 * craft to the note during a wait to play the part of the arriving result, and then compares
 * outcome, messages and recorded requests. Routes and note contents must be in place before the
 * operation that depends on them starts.
 */
#include "NoteToolsFixture.h"

#include "services/L10n.h"

namespace {

// The entries differ in ways the lookups depend on: "action-items" has the unrelated name "Tasks
// list", so finding it by "action items" can only come from its slug, and "Translate" is
// capitalised and is also the beginning of another slug.
const QByteArray catalogue = R"([
    {"id":1,"slug":"quiz","name":"Quiz"},
    {"id":2,"slug":"action-items","name":"Tasks list"},
    {"id":3,"slug":"Translate","name":"Translation"},
    {"id":4,"slug":"translate-formal","name":"Formal translation"}])";

CraftTypeDTO craftType(qint64 id, const QString &slug, const QString &name) {
    CraftTypeDTO type;
    type.id = id;
    type.slug = slug;
    type.name = name;
    return type;
}

// A fixed UTC moment, so the ages the tests derive from it don't shift with the day or time zone
// of the run.
const QDateTime base(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

} // namespace

// Gives each test a working catalogue and an accepting generate route. Tests that need a refusal,
// another answer or a sequence register the same method and path again.
class NoteToolsCrafts : public NoteToolsFixture {
protected:
    NoteToolsCrafts() {
        server.route("GET", "/api/v1/crafts/types", envelope(catalogue));
        server.route("POST", "/api/v1/crafts/generate", envelope(R"({"status":"queued"})"));
    }
    // Runs a generation to its end, calling `eachWait` with the number of
    // waits so far each time it waits.
    NoteToolsViewModel::GenerateOutcome generate(const CraftTypeDTO &type,
                                                 const std::function<void(int)> &eachWait = {}) {
        Started<NoteToolsViewModel::GenerateOutcome> started(tools->generateCraft(type));
        int waits = 0;
        while (!started.done()) {
            // Both conditions are needed: waiting only for a sleep would hang on a generation that
            // ends at once, and waiting only for the end would hang on one that sleeps. It throws
            // because the fatal ASSERT macros can't be used in a function that returns a value.
            if (!waitUntil([&] { return started.done() || clock.pendingSleeps() > 0; })) {
                throw std::runtime_error("neither finished nor waiting");
            }
            if (!started.done()) {
                EXPECT_TRUE(tools->isGeneratingCraft());
                if (eachWait) {
                    eachWait(++waits);
                }
                clock.advanceToNextSleep();
            }
        }
        return started.result();
    }
};

TEST_F(NoteToolsCrafts, SortedCraftsAreNewestFirstByUpdateElseCreationAndStable) {
    makeTools();
    EXPECT_TRUE(tools->sortedCrafts().isEmpty()) << "a note without crafts";

    // The effective times are base minus 3600 s for hourOld and minus 300 s for updatedRecently,
    // whose creation ten days back must not count. tieA, by creation, and tieB, by update, both
    // land on minus two days.
    Craft *hourOld = newCraft(QStringLiteral("quiz"), base.addSecs(-3600));
    Craft *updatedRecently = newCraft(QStringLiteral("email"), base.addDays(-10), base.addSecs(-300));
    Craft *tieA = newCraft(QStringLiteral("a"), base.addDays(-2));
    Craft *tieB = newCraft(QStringLiteral("b"), base.addDays(-3), base.addDays(-2));
    // Appended out of order on purpose, except that tieA precedes tieB: with equal times, the
    // sorted list has to keep that order.
    for (Craft *craft : {hourOld, tieA, updatedRecently, tieB}) {
        note.appendCraft(craft);
    }
    const QList<Craft *> expected{updatedRecently, hourOld, tieA, tieB};
    EXPECT_EQ(tools->sortedCrafts(), expected);
}

TEST_F(NoteToolsCrafts, OnlyANumericServerIdGeneratesAndItIsSentAsANumber) {
    struct Case {
        std::optional<QString> serverId;
        std::optional<qint64> sent;
    };
    // Signs and leading zeros are accepted and lost in the number, so "0042" is sent as 42.
    // Trailing letters, a leading space, an empty or absent id, and twenty nines, which exceed the
    // largest qint64 (9223372036854775807), must all stop the generation before a request is made.
    const Case cases[] = {
        {QStringLiteral("0042"), 42}, {QStringLiteral("+7"), 7},
        {QStringLiteral("-3"), -3},   {QStringLiteral("12a"), {}},
        {QStringLiteral(""), {}},     {std::nullopt, {}},
        {QStringLiteral(" 42"), {}},  {QStringLiteral("99999999999999999999"), {}},
    };
    note.appendCraft(newCraft(QStringLiteral("quiz"), base));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serverId.value_or(QStringLiteral("<absent>")).toStdString());
        server.clearRequests();
        note.setServerNoteId(c.serverId);
        // A new model for each case, so an error message left by one id can't show up in the check
        // of the next.
        makeTools();
        const auto outcome = generate(craftType(1, QStringLiteral("quiz"), QStringLiteral("Quiz")),
                                      [&](int) { note.appendCraft(newCraft(QStringLiteral("quiz"), base)); });
        const auto requests = server.requests("POST", QStringLiteral("/api/v1/crafts/generate"));
        if (c.sent) {
            EXPECT_EQ(outcome, NoteToolsViewModel::GenerateOutcome::Accepted);
            ASSERT_EQ(requests.size(), 1);
            EXPECT_EQ(bodyOf(requests[0]).value(QStringLiteral("note_id")).toInteger(), *c.sent);
            EXPECT_TRUE(tools->errorMessage().isEmpty());
        } else {
            EXPECT_EQ(outcome, NoteToolsViewModel::GenerateOutcome::Unsynced);
            EXPECT_TRUE(requests.isEmpty());
            EXPECT_EQ(tools->errorMessage(),
                      QStringLiteral("This note must finish syncing before creating a craft."));
            EXPECT_FALSE(tools->isGeneratingCraft());
        }
    }
}

TEST_F(NoteToolsCrafts, OnlyTheTranslateSlugSendsTheTargetLanguage) {
    struct Case {
        CraftTypeDTO type;
        bool sendsLanguage;
    };
    // "Translate" shows that the slug is matched whatever its case, and "translate-formal" that it
    // must match as a whole and not just by its beginning.
    const Case cases[] = {
        {craftType(3, QStringLiteral("Translate"), QStringLiteral("Translation")), true},
        {craftType(4, QStringLiteral("translate-formal"), QStringLiteral("Formal")), false},
        {craftType(1, QStringLiteral("quiz"), QStringLiteral("Quiz")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type.slug.toStdString());
        server.clearRequests();
        // The language is set in all the cases, so a body without input_schema is due to the slug
        // and not to a missing choice.
        makeTools().setTranslationLanguage(QStringLiteral("German"));
        generate(c.type, [&](int) { note.appendCraft(newCraft(c.type.slug, base)); });
        const auto requests = server.requests("POST", QStringLiteral("/api/v1/crafts/generate"));
        ASSERT_EQ(requests.size(), 1);
        const QJsonObject body = bodyOf(requests[0]);
        EXPECT_EQ(body.value(QStringLiteral("craft_type_id")).toInteger(), c.type.id);
        if (c.sendsLanguage) {
            EXPECT_EQ(body.value(QStringLiteral("input_schema")).toArray(),
                      QJsonArray({QJsonObject{{QStringLiteral("input_key"), QStringLiteral("targetLanguage")},
                                              {QStringLiteral("input_value"), QStringLiteral("German")}}}));
        } else {
            EXPECT_FALSE(body.contains(QStringLiteral("input_schema")));
        }
    }
}

TEST_F(NoteToolsCrafts, GenerationAsksForReconciliationBeforeEachWaitUntilTheCraftArrives) {
    struct Case {
        const char *name;
        QByteArray answer;
        int arrivesAfterWaits; // 0: already there when the answer comes; 99: never
        int reconciliations;
        QString status;
    };
    // A generation gives up waiting after eight rounds, and still counts as accepted. The 99 is
    // never reached by the wait count, so the craft stays away; with 2, it is added during the
    // second wait and no third one follows.
    const Case cases[] = {
        {"never arrives, default status", R"({"status":"queued"})", 99, 8,
         QStringLiteral("Your Quiz is being generated.")},
        {"backend message", R"({"message":"On its way"})", 99, 8, QStringLiteral("On its way")},
        // Once the craft is in the note, the note no longer says it is being made.
        {"arrives after two waits", R"({})", 2, 2, QString()},
        {"already there", R"({})", 0, 0, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearCrafts();
        reconciliations = 0;
        analyticsClient->calls.clear();
        // The clock keeps the sleeps of earlier cases, so only those after this position belong to
        // the current one.
        const int sleepsBefore = int(clock.requestedSleeps().size());
        // Adding the craft inside the handler puts it in the note before the model receives the
        // answer, which is why that case expects no wait and no reconciliation.
        server.routeHandler("POST", "/api/v1/crafts/generate", [&](const RecordedRequest &) {
            if (c.arrivesAfterWaits == 0) {
                note.appendCraft(newCraft(QStringLiteral("quiz"), base));
            }
            return envelope(c.answer);
        });
        // Starts from an unrelated status, so an empty status at the end proves that the old text
        // was removed and not merely that none was set.
        makeTools().setStatusMessage(QStringLiteral("Copied to Clipboard"));
        const auto outcome =
            generate(craftType(1, QStringLiteral("quiz"), QStringLiteral("Quiz")), [&](int waits) {
                EXPECT_EQ(reconciliations, waits) << "one request before each wait";
                if (waits == c.arrivesAfterWaits) {
                    note.appendCraft(newCraft(QStringLiteral("quiz"), base));
                }
            });
        EXPECT_EQ(outcome, NoteToolsViewModel::GenerateOutcome::Accepted);
        EXPECT_EQ(reconciliations, c.reconciliations);
        const auto sleeps = clock.requestedSleeps().mid(sleepsBefore);
        // Builds a list of that many three-second entries: eight of them, 24 seconds in all, when
        // the craft never arrives, and an empty list when it is already there.
        EXPECT_EQ(sleeps, QList<std::chrono::milliseconds>(c.reconciliations, std::chrono::seconds(3)));
        EXPECT_FALSE(tools->isGeneratingCraft());
        EXPECT_EQ(tools->statusMessage(), c.status);
        EXPECT_TRUE(tools->errorMessage().isEmpty());
        // One event is expected even when the craft never turns up. The assertion also guards the
        // call to last() below, which needs a non-empty list.
        ASSERT_EQ(analyticsEvents(), QStringList{QStringLiteral("craft_generated")});
        const auto properties = analyticsClient->calls.last().properties.value_or(QVariantMap());
        // The event carries the type's display name, "Quiz", not its slug "quiz".
        EXPECT_EQ(properties.value(QStringLiteral("craft_type")), QStringLiteral("Quiz"));
        EXPECT_EQ(properties.value(QStringLiteral("screen_name")), QStringLiteral("NoteDetails"));
    }
}

TEST_F(NoteToolsCrafts, AFailedOrCancelledGenerationReportsFailureAndEndsTheBusyState) {
    // The HTTP status is 200, so the failure has to be read from the success field in the body.
    server.route("POST", "/api/v1/crafts/generate",
                 ScriptedResponse::json(200, R"({"success":false,"message":"no"})"));
    makeTools().setStatusMessage(QStringLiteral("earlier status"));
    const auto refused = generate(craftType(1, QStringLiteral("quiz"), QStringLiteral("Quiz")));
    EXPECT_EQ(refused, NoteToolsViewModel::GenerateOutcome::Failed);
    EXPECT_EQ(tools->errorMessage(),
              L10n::text(QStringLiteral("mac.home.tools.craftFailed"),
                         QStringLiteral("The craft couldn’t be generated. Try again.")));
    EXPECT_FALSE(tools->isGeneratingCraft());
    EXPECT_TRUE(tools->statusMessage().isEmpty()) << "cleared when the generation started";
    EXPECT_EQ(reconciliations, 0);

    // The model goes while it waits: the wait ends and nothing touches it.
    server.route("POST", "/api/v1/crafts/generate", envelope(R"({})"));
    makeTools();
    Started<NoteToolsViewModel::GenerateOutcome> started(
        tools->generateCraft(craftType(1, QStringLiteral("quiz"), QStringLiteral("Quiz"))));
    // The model must be asleep before it is destroyed; otherwise the reset could hit the request
    // instead of the wait.
    ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() > 0; }));
    tools.reset();
    // The clock isn't advanced here, so the operation can only end because the model went away.
    // The result is read from the started operation, since the model no longer exists.
    ASSERT_TRUE(waitUntil([&] { return started.done(); }));
    EXPECT_EQ(started.result(), NoteToolsViewModel::GenerateOutcome::Failed);
}

TEST_F(NoteToolsCrafts, ABusyModelStartsNothingAndNeverReportsSuccess) {
    makeTools();
    Started<NoteToolsViewModel::GenerateOutcome> first(
        tools->generateCraft(craftType(1, QStringLiteral("quiz"), QStringLiteral("Quiz"))));
    // Holds the first generation in its wait, so that both calls below meet a busy model.
    ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() > 0; }));

    EXPECT_EQ(
        runSync(tools->generateCraft(craftType(2, QStringLiteral("action-items"), QStringLiteral("Tasks")))),
        NoteToolsViewModel::GenerateOutcome::Busy);
    // This craft is never appended to the note, so the test deletes it itself.
    Craft *quiz = newCraft(QStringLiteral("Quiz"), base);
    EXPECT_FALSE(runSync(tools->regenerateCraft(quiz))) << "regeneration while busy is no success";
    EXPECT_EQ(server.requests("POST", QStringLiteral("/api/v1/crafts/generate")).size(), 1);
    EXPECT_TRUE(tools->isGeneratingCraft()) << "the running generation is left alone";
    EXPECT_TRUE(tools->errorMessage().isEmpty());
    delete quiz;

    // Added before the clock moves, so a single advance is enough for the first generation to find
    // it and finish.
    note.appendCraft(newCraft(QStringLiteral("quiz"), base));
    clock.advanceToNextSleep();
    ASSERT_TRUE(waitUntil([&] { return first.done(); }));
    EXPECT_EQ(first.result(), NoteToolsViewModel::GenerateOutcome::Accepted);
}

TEST_F(NoteToolsCrafts, RegenerationFindsTheTypeByNameOrSlugWords) {
    struct Case {
        QString craftType;
        std::optional<qint64> typeId;
    };
    // "action items" matches the slug with its hyphen read as a space, and "FORMAL TRANSLATION"
    // matches a name regardless of case. "action" is only part of a slug and must find nothing.
    const Case cases[] = {
        {QStringLiteral("action items"), 2},
        {QStringLiteral("Quiz"), 1},
        {QStringLiteral("FORMAL TRANSLATION"), 4},
        {QStringLiteral("action"), std::nullopt},
    };
    // One model serves all the cases, unlike in the tests above, because the catalogue it keeps
    // between regenerations is part of what is checked.
    makeTools();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.craftType.toStdString());
        server.clearRequests();
        tools->setErrorMessage(QString());
        // Owned by the test and declared before the started operation, so the pointer handed to
        // the model stays valid until that operation is gone.
        std::unique_ptr<Craft> craft(newCraft(c.craftType, base));
        Started<bool> started(tools->regenerateCraft(craft.get()));
        const int before = int(note.crafts().value_or(QList<Craft *>()).size());
        while (!started.done()) {
            ASSERT_TRUE(waitUntil([&] { return started.done() || clock.pendingSleeps() > 0; }));
            if (!started.done()) {
                // Adds the new craft in the first wait only: once the count differs from the one
                // taken at the start, later rounds just advance the clock.
                if (int(note.crafts().value_or(QList<Craft *>()).size()) == before) {
                    note.appendCraft(newCraft(c.craftType, base));
                }
                clock.advanceToNextSleep();
            }
        }
        const auto requests = server.requests("POST", QStringLiteral("/api/v1/crafts/generate"));
        // The address comparison is true for the first case only. Requests are cleared in each
        // round, so later cases must show no catalogue request at all.
        EXPECT_EQ(server.requests("GET", QStringLiteral("/api/v1/crafts/types")).size(), &c == cases ? 1 : 0)
            << "the catalogue loads with the first regeneration only";
        if (c.typeId) {
            EXPECT_TRUE(started.result());
            ASSERT_EQ(requests.size(), 1);
            EXPECT_EQ(bodyOf(requests[0]).value(QStringLiteral("craft_type_id")).toInteger(), *c.typeId);
        } else {
            EXPECT_FALSE(started.result());
            EXPECT_TRUE(requests.isEmpty());
            EXPECT_EQ(tools->errorMessage(),
                      QStringLiteral("The matching craft type is no longer available."));
        }
    }
}

TEST_F(NoteToolsCrafts, TheCatalogueLoadsOnceAndAFailureIsTriedAgain) {
    // The first request fails and the second succeeds. Of the three loads below, the second must
    // therefore ask again and the third must be served from what is already held, which gives two
    // requests.
    server.routeSequence(
        "GET", "/api/v1/crafts/types",
        {ScriptedResponse::json(200, R"({"success":false,"message":"down"})"), envelope(catalogue)});
    makeTools();
    runSync(tools->loadCraftTypes());
    EXPECT_TRUE(tools->craftTypes().isEmpty());
    EXPECT_FALSE(tools->isLoadingCrafts());
    EXPECT_EQ(tools->errorMessage(), QStringLiteral("Craft types couldn’t be loaded. Try again."));

    runSync(tools->loadCraftTypes());
    runSync(tools->loadCraftTypes());
    ASSERT_EQ(tools->craftTypes().size(), 4);
    EXPECT_EQ(tools->craftTypes()[1].slug, QStringLiteral("action-items")) << "the server's order";
    EXPECT_EQ(server.requests("GET", QStringLiteral("/api/v1/crafts/types")).size(), 2);

    // A regeneration whose catalogue cannot load ends with the missing-type message.
    server.route("GET", "/api/v1/crafts/types",
                 ScriptedResponse::json(200, R"({"success":false,"message":"x"})"));
    // A new model starts without the catalogue loaded above, so the regeneration has to request it
    // and meets the failing route.
    makeTools();
    std::unique_ptr<Craft> craft(newCraft(QStringLiteral("Quiz"), base));
    EXPECT_FALSE(runSync(tools->regenerateCraft(craft.get())));
    EXPECT_EQ(tools->errorMessage(), QStringLiteral("The matching craft type is no longer available."));
}
