// The home model over an account library of 10,000 notes: a reload of the
// library destination (the store's page read, the waiting recordings and the
// publishing of every list and counter). Target: under 15 ms.
//
// The home store's page read over 10,000 notes and 10,000 tasks, all synced
// (argument 0) or with uploads waiting (1): the first load in a fresh context
// (target under 20 ms) and later loads in the same one (under 5 ms).

#include "AccountLibraryFill.h"
#include "BenchHome.h"
#include "account/SessionStoring.h"
#include "home/AudioImporting.h"
#include "home/HomeViewModel.h"
#include "home/NoteUnlocking.h"
#include "home/ObjectStoreHomeLibraryStore.h"
#include "platform/async/ManualClock.h"
#include "platform/core/AppError.h"
#include "platform/core/Paths.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/store/Store.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_ModelReloadLibrary(benchmark::State &state) {
    QTemporaryDir dir;
    auto container = makeBenchAccountLibrary(dir.filePath(QStringLiteral("Library.store")));
    StoreContext context(container);
    ObjectStoreHomeLibraryStore store(context);
    Session session;
    MemoryDefaults defaults;
    ManualClock clock;
    NoImporter importer;
    NoUnlocker unlocker;
    HomeDependencies deps = benchHomeDependencies(session, defaults, clock, importer, unlocker);
    HomeViewModel model(store, deps);
    model.selectDestination(HomeDestination::Kind::notes);
    for (auto _ : state) {
        model.reloadFromLibrary(false, false);
        benchmark::DoNotOptimize(model.notes().size());
    }
    state.counters["notes"] = double(model.notes().size());
}
BENCHMARK(BM_ModelReloadLibrary)->Unit(benchmark::kMillisecond);

void BM_HomeLoadFirst(benchmark::State &state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Library.store"));
    makeBenchTaskLibrary(path, state.range(0) != 0).reset();
    qsizetype tasks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto container = StoreContainer::open(path, LibrarySchema::accountSchema());
            StoreContext context(container);
            ObjectStoreHomeLibraryStore store(context);
            state.ResumeTiming();
            const auto page = store.loadLibrary(NoteLibraryQuery(), 30);
            tasks = page.tasks.size();
            benchmark::DoNotOptimize(tasks);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["tasks"] = double(tasks);
}
BENCHMARK(BM_HomeLoadFirst)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_HomeLoadLater(benchmark::State &state) {
    QTemporaryDir dir;
    auto container = makeBenchTaskLibrary(dir.filePath(QStringLiteral("Library.store")), state.range(0) != 0);
    StoreContext context(container);
    ObjectStoreHomeLibraryStore store(context);
    store.loadLibrary(NoteLibraryQuery(), 30);
    qsizetype tasks = 0;
    for (auto _ : state) {
        const auto page = store.loadLibrary(NoteLibraryQuery(), 30);
        tasks = page.tasks.size();
        benchmark::DoNotOptimize(tasks);
    }
    state.counters["tasks"] = double(tasks);
}
BENCHMARK(BM_HomeLoadLater)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A later load after one saved edit between loads: of a note (argument 0; the
// list's notes are read again, the tasks are not) or of a task (1; the tasks
// are read again).
void BM_HomeLoadAfterAnEdit(benchmark::State &state) {
    QTemporaryDir dir;
    auto container = makeBenchTaskLibrary(dir.filePath(QStringLiteral("Library.store")), false);
    StoreContext context(container);
    ObjectStoreHomeLibraryStore store(context);
    const auto first = store.loadLibrary(NoteLibraryQuery(), 30);
    Note *note = first.notes.value(3);
    NoteTask *task = first.tasks.value(3);
    int round = 0;
    qsizetype tasks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(0) == 0) {
            note->setTitle(QStringLiteral("Edited %1").arg(++round));
        } else {
            task->setTitle(QStringLiteral("Edited %1").arg(++round));
        }
        store.save();
        state.ResumeTiming();
        const auto page = store.loadLibrary(NoteLibraryQuery(), 30);
        tasks = page.tasks.size();
        benchmark::DoNotOptimize(tasks);
    }
    state.counters["tasks"] = double(tasks);
}
BENCHMARK(BM_HomeLoadAfterAnEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    Paths::setRootForTesting(root.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
