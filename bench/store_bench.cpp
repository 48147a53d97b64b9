// Library-sized store: 10,000 notes. Measures the home list's page reload
// (30 rows by two sort keys, plus the total count), a title search and the
// save of one changed row; then the home library store's page read (list
// page, pinned notes, tasks and count) over an account library of 10,000
// notes for each sidebar destination.

#include "AccountLibraryFill.h"
#include "TestEntities.h"
#include "home/ObjectStoreHomeLibraryStore.h"
#include "platform/store/Store.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace Store;

// Members are destroyed in reverse order: the context goes first, then the container, and the
// temporary folder is deleted last, once this object no longer holds the store open. Keep dir
// declared first.
struct Library {
    QTemporaryDir dir;
    QSharedPointer<StoreContainer> container;
    std::unique_ptr<StoreContext> context;

    Library() {
        container = StoreContainer::open(dir.filePath(QStringLiteral("Library.store")), testSchema());
        context = std::make_unique<StoreContext>(container);
        const auto base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        // Each note gets a creation time one second after the one before, so timestamp order
        // equals insertion order.
        for (int i = 0; i < 10'000; ++i) {
            auto *note = new TestNote;
            note->setId(QUuid::createUuid());
            note->setTitle(QStringLiteral("Meeting %1 – Réunion d’équipe").arg(i));
            note->setTimestamp(base.addSecs(i));
            // 7919 shares no factor with 10,000, so the remainders visit each offset from 0 to
            // 9,999 exactly once, in scattered order: note 1 gets 7919 and note 2 gets 15838 %
            // 10'000 = 5838. Sorting by lastEdited therefore can't lean on insertion order, and no
            // two notes tie. The largest product, 9,999 * 7919, still fits an int.
            note->setLastEdited(base.addSecs((i * 7919) % 10'000));
            // Notes 0, 10, 20 and so on are trashed, 1,000 in all. The other 9,000 hold no value
            // rather than false, which is why the queries below ask for "not true" instead of
            // "equals false".
            note->setIsTrashed(i % 10 == 0 ? std::optional<bool>(true) : std::nullopt);
            note->setRichTextData(QByteArray(2'000, 'r'));
            context->insert(note);
        }
        context->save();
    }
};

// The store is filled on the first call and then shared by the three benchmarks below. They call
// this ahead of their loops, which keeps the 10,000 inserts out of the measured time.
Library &library() {
    static Library instance;
    return instance;
}

void BM_PageAndCount(benchmark::State &state) {
    auto &lib = library();
    StoreContext context(lib.container);
    const FetchDescriptor page{Predicate::isNotTrue(QStringLiteral("isTrashed")),
                               {{QStringLiteral("lastEdited"), SortDescriptor::Descending},
                                {QStringLiteral("timestamp"), SortDescriptor::Descending}},
                               30,
                               0};
    for (auto _ : state) {
        auto notes = context.fetch<TestNote>(page);
        // The count takes over the page's predicate but not its sort keys or limit, so it covers
        // the whole list and not just the 30 rows fetched.
        auto total = context.fetchCount<TestNote>(FetchDescriptor{page.predicate});
        benchmark::DoNotOptimize(notes);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PageAndCount)->Unit(benchmark::kMillisecond);

void BM_TitleSearch(benchmark::State &state) {
    auto &lib = library();
    StoreContext context(lib.container);
    // The search text is in capitals, without accents and with a straight apostrophe, while the
    // stored titles have "Réunion d’équipe". The comparison has to fold all three differences, and
    // that work is part of what is measured.
    const FetchDescriptor search{
        Predicate::isNotTrue(QStringLiteral("isTrashed")) &&
            Predicate::contains(QStringLiteral("title"), QStringLiteral("REUNION D'EQUIPE 99")),
        {{QStringLiteral("lastEdited"), SortDescriptor::Descending},
         {QStringLiteral("timestamp"), SortDescriptor::Descending}},
        30,
        0};
    for (auto _ : state) {
        auto notes = context.fetch<TestNote>(search);
        benchmark::DoNotOptimize(notes);
    }
}
BENCHMARK(BM_TitleSearch)->Unit(benchmark::kMillisecond);

void BM_SaveOneRow(benchmark::State &state) {
    auto &lib = library();
    StoreContext context(lib.container);
    // No filter and no order, just a limit of one row. value(0) would give a null pointer for an
    // empty result, so this relies on library() having filled the store.
    auto *note = context.fetch<TestNote>({Predicate(), {}, 1}).value(0);
    int round = 0;
    for (auto _ : state) {
        // The counter rises before use, so each pass of the loop sets a title unlike the previous
        // one and the save has a changed row to write. The edit stays in the shared library after
        // the benchmark.
        note->setTitle(QStringLiteral("Edited %1").arg(++round));
        context.save();
    }
}
BENCHMARK(BM_SaveOneRow)->Unit(benchmark::kMillisecond);

// The home library store over the shared benchmark library.
// Targets: page, pinned notes and count under 10 ms; audio-only under 15 ms.
struct AccountLibrary {
    QTemporaryDir dir;
    // The initializer reads dir, so dir has to be declared above it.
    QSharedPointer<StoreContainer> container =
        makeBenchAccountLibrary(dir.filePath(QStringLiteral("Library.store")));
};

AccountLibrary &accountLibrary() {
    static AccountLibrary instance;
    return instance;
}

// Arguments: the destination (0 library, 1 audio, 2 text, 3 pinned, 4 trash, 5 tag).
void BM_HomePageLoad(benchmark::State &state) {
    auto &lib = accountLibrary();
    StoreContext context(lib.container);
    ObjectStoreHomeLibraryStore store(context);
    NoteLibraryQuery query;
    // Each case sets a single field, and 0 leaves the query at its defaults.
    switch (state.range(0)) {
    case 1:
        query.audioOnly = true;
        break;
    case 2:
        query.textOnly = true;
        break;
    case 3:
        query.pinnedOnly = true;
        break;
    case 4:
        query.trashed = true;
        break;
    case 5:
        query.tag = QStringLiteral("Work");
        break;
    default:
        break;
    }
    // Indexed by the same argument as the switch. A new destination needs a case, a name here and
    // a wider DenseRange together; a range wider than this array would read past its end.
    const char *names[] = {"library", "audio", "text", "pinned", "trash", "tag"};
    state.SetLabel(names[state.range(0)]);
    for (auto _ : state) {
        auto page = store.loadLibrary(query, 31);
        benchmark::DoNotOptimize(page);
    }
}
// DenseRange includes both ends, giving six runs, 0 to 5.
BENCHMARK(BM_HomePageLoad)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Initialize takes the benchmark flags out of argc and argv. The libraries are built lazily,
    // so a filter that leaves out BM_HomePageLoad also skips filling the account library.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
