// Library-sized store: 10,000 notes. Measures the home list's page reload
// (30 rows by two sort keys, plus the total count), a title search and the
// save of one changed row.

#include "TestEntities.h"
#include "platform/store/Store.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace Store;

struct Library {
    QTemporaryDir dir;
    QSharedPointer<StoreContainer> container;
    std::unique_ptr<StoreContext> context;

    Library() {
        container = StoreContainer::open(dir.filePath(QStringLiteral("Library.store")), testSchema());
        context = std::make_unique<StoreContext>(container);
        const auto base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        for (int i = 0; i < 10'000; ++i) {
            auto *note = new TestNote;
            note->setId(QUuid::createUuid());
            note->setTitle(QStringLiteral("Meeting %1 – Réunion d’équipe").arg(i));
            note->setTimestamp(base.addSecs(i));
            note->setLastEdited(base.addSecs((i * 7919) % 10'000));
            note->setIsTrashed(i % 10 == 0 ? std::optional<bool>(true) : std::nullopt);
            note->setRichTextData(QByteArray(2'000, 'r'));
            context->insert(note);
        }
        context->save();
    }
};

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
        auto total = context.fetchCount<TestNote>(FetchDescriptor{page.predicate});
        benchmark::DoNotOptimize(notes);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PageAndCount)->Unit(benchmark::kMillisecond);

void BM_TitleSearch(benchmark::State &state) {
    auto &lib = library();
    StoreContext context(lib.container);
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
    auto *note = context.fetch<TestNote>({Predicate(), {}, 1}).value(0);
    int round = 0;
    for (auto _ : state) {
        note->setTitle(QStringLiteral("Edited %1").arg(++round));
        context.save();
    }
}
BENCHMARK(BM_SaveOneRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
