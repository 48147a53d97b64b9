/*
 * Loads the craft type catalogue through the view model and checks the published list, the rows in
 * the store file and the log. A test may seed rows, then routes an answer on the local server and
 * runs loadCraftTypes. A good answer replaces the stored rows as a whole, so rows absent from it
 * vanish; a failed one sets the Error state and leaves rows and published types alone. Stored rows
 * are read through a separate context, so the checks see what was saved and not the model's own
 * objects.
 */
#include "BackendFixture.h"

#include "library/CraftType.h"
#include "library/LibrarySchema.h"
#include "platform/store/Store.h"
#include "study/CraftTypeRepository.h"
#include "study/CraftTypeViewModel.h"

#include <QLocale>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Wraps comma-separated JSON entries in an accepted answer; an empty argument gives "data":[], a
// valid catalogue without entries.
QByteArray catalogue(const QByteArray &entries) {
    return R"({"status_code":200,"success":true,"message":"ok","data":[)" + entries + "]}";
}

} // namespace

// The view model over a catalogue file in a temporary folder, fetching
// through the real repository from the local server.
class CraftTypeCatalogue : public BackendFixture {
protected:
    void route(int status, const QByteArray &body) {
        server.route("GET", "/api/v1/crafts/types", ScriptedResponse::json(status, body));
    }
    void seed(qint64 id, const QString &name, bool active) {
        StoreContext context(container);
        auto *row = new CraftType;
        row->setId(id);
        row->setSlug(name.toLower());
        row->setName(name);
        row->setIsActive(active);
        context.insert(row);
        context.save();
    }
    static QStringList names(const QList<CraftType *> &rows) {
        QStringList list;
        for (const auto *row : rows) {
            list.append(row->name());
        }
        return list;
    }
    // Every row in the file, read through a context of its own, by id.
    QStringList storedRows() const {
        StoreContext context(container);
        QStringList rows;
        // Inactive rows are listed too. The values are copied into strings such as "1:quiz:1" (id,
        // name, active as 1 or 0) before the context is destroyed, so the result holds no row
        // pointers.
        for (const auto *row : context.fetch<CraftType>({{}, {Store::SortDescriptor("id")}})) {
            rows.append(QStringLiteral("%1:%2:%3").arg(row->id()).arg(row->name()).arg(row->isActive()));
        }
        return rows;
    }

    // The member order matters: the folder must exist before container opens a file in it, and
    // model, declared last, is destroyed before the repository and container it was given.
    QTemporaryDir dir;
    QSharedPointer<StoreContainer> container =
        StoreContainer::open(dir.filePath("Catalog/CraftTypes.store"), LibrarySchema::catalogueSchema());
    CraftTypeRepository repository{api};
    CraftTypeViewModel model{repository, container};
};

TEST_F(CraftTypeCatalogue, ALoadReplacesEveryRowAndPublishesTheActiveTypesByName) {
    // Names sort as the user's language does (the C locale compares digits as text).
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The default locale is shared by the whole process, so the guard puts it back even if an
    // exception ends the test early.
    const auto restoreLocale = qScopeGuard([&] { QLocale::setDefault(previous); });
    seed(1, "Old quiz", true);
    seed(9, "Retired", false);
    // Id 1 is already stored as "Old quiz" and id 6 appears twice, so these six entries leave five
    // rows. They carry no active flag and are stored as active.
    route(200, catalogue(R"(
        {"id": 2, "slug": "flashcards", "name": "Flashcards 10"},
        {"id": 1, "slug": "quiz", "name": "quiz", "description": "Questions"},
        {"id": 4, "slug": "flashcards-short", "name": "Flashcards 9", "iconUrl": "https://x/i.png"},
        {"id": 6, "slug": "draft", "name": "Draft"},
        {"id": 5, "slug": "quiz-hard", "name": "Quiz Hard"},
        {"id": 6, "slug": "translate", "name": "Translate"})"));
    QSignalSpy stateChanges(&model, &CraftTypeViewModel::stateChanged);

    runSync(model.loadCraftTypes());

    EXPECT_EQ(model.state(), CraftTypeViewModel::CraftTypeViewState::Success);
    EXPECT_EQ(stateChanges.count(), 2) << "loading, then success";
    // Compared as plain text, "Flashcards 10" would come before "Flashcards 9" and lower-case
    // "quiz" after "Translate"; this order needs digits read as numbers and case set aside.
    EXPECT_EQ(names(model.craftTypes()),
              (QStringList{"Flashcards 9", "Flashcards 10", "quiz", "Quiz Hard", "Translate"}));
    EXPECT_EQ(storedRows(), (QStringList{"1:quiz:1", "2:Flashcards 10:1", "4:Flashcards 9:1", "5:Quiz Hard:1",
                                         "6:Translate:1"}))
        << "the retired row is gone and the later entry with id 6 took the earlier one's place";
    EXPECT_TRUE(logged("📡 [CraftTypes] Successfully loaded 5 craft types"));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(CraftTypeCatalogue, AFailedLoadLeavesRowsAndPublishedTypesAsTheyWere) {
    // A good load comes first so that the failures below have both a stored row and a published
    // type they could damage.
    route(200, catalogue(R"({"id": 1, "slug": "quiz", "name": "Quiz"})"));
    runSync(model.loadCraftTypes());
    ASSERT_EQ(names(model.craftTypes()), QStringList{"Quiz"});

    struct Case {
        const char *name;
        int status;
        QByteArray body;
    };
    // One bad entry rejects the whole answer: "Cards" lacks its slug, and the load fails instead
    // of storing the rest.
    const Case cases[] = {
        {"success false", 200, R"({"status_code":500,"success":false,"message":"no","data":[]})"},
        {"no data", 200, R"({"status_code":200,"success":true,"message":"ok"})"},
        {"entry without slug", 200, catalogue(R"({"id": 2, "name": "Cards"})")},
        {"server error", 500, "{}"},
    };
    for (const auto &c : cases) {
        // Drops the lines of earlier cases, whose "Failed to load" would otherwise satisfy the log
        // check for this one.
        logLines.clear();
        route(c.status, c.body);
        runSync(model.loadCraftTypes());
        EXPECT_EQ(model.state(), CraftTypeViewModel::CraftTypeViewState::Error) << c.name;
        EXPECT_EQ(names(model.craftTypes()), QStringList{"Quiz"}) << c.name;
        EXPECT_EQ(storedRows(), QStringList{"1:Quiz:1"}) << c.name;
        EXPECT_TRUE(logged("📡 [CraftTypes] Failed to load: ")) << c.name;
    }
}

TEST_F(CraftTypeCatalogue, AnEmptyCatalogueEmptiesTheStore) {
    seed(1, "Quiz", true);
    seed(2, "Cards", false);
    // An empty list is a success that removes active and inactive rows alike, unlike the missing
    // data above, which is an error that keeps them.
    route(200, catalogue(""));
    QSignalSpy typeChanges(&model, &CraftTypeViewModel::craftTypesChanged);
    runSync(model.loadCraftTypes());
    EXPECT_EQ(model.state(), CraftTypeViewModel::CraftTypeViewState::Success);
    EXPECT_TRUE(model.craftTypes().isEmpty());
    EXPECT_EQ(typeChanges.count(), 1);
    EXPECT_TRUE(storedRows().isEmpty());
    EXPECT_TRUE(logged("📡 [CraftTypes] Successfully loaded 0 craft types"));
}

TEST_F(CraftTypeCatalogue, TwoLoadsInARowEndWithTheSecondAnswer) {
    server.routeSequence(
        "GET", "/api/v1/crafts/types",
        {ScriptedResponse::json(200, catalogue(R"({"id": 1, "slug": "quiz", "name": "Quiz"})")),
         ScriptedResponse::json(200, catalogue(R"({"id": 2, "slug": "cards", "name": "Cards"})"))});
    runSync(model.loadCraftTypes());
    runSync(model.loadCraftTypes());
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(names(model.craftTypes()), QStringList{"Cards"});
    EXPECT_EQ(storedRows(), QStringList{"2:Cards:1"});
}

// The answer is an empty catalogue, which would wipe the seeded row if the load went on after the
// model's deletion; the surviving row shows that it did not.
TEST_F(CraftTypeCatalogue, AModelReleasedDuringTheFetchTouchesNothing) {
    seed(1, "Quiz", true);
    server.route("GET", "/api/v1/crafts/types",
                 {200, catalogue(""), {{"Content-Type", "application/json"}}, std::chrono::milliseconds(50)});
    auto *doomed = new CraftTypeViewModel(repository, container);
    Started<void> loading(doomed->loadCraftTypes());
    // Deleting once the request has arrived, while the answer is held back for 50 ms, puts the
    // deletion in the middle of the fetch and not before it.
    ASSERT_TRUE(server.waitForRequests(1));
    delete doomed;
    // The task must still finish after its model is gone; checking the store any sooner could miss
    // a late write.
    ASSERT_TRUE(waitUntil([&] { return loading.done(); }));
    EXPECT_EQ(storedRows(), QStringList{"1:Quiz:1"});
}
