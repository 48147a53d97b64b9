// The note list's rows over an account library of 10,000 notes (the home
// benchmarks' library): the rows model built over every note and the first
// screen drawn (what a reset costs), one note changing (one row redrawn),
// the next page of 30 (the store's page read and the rows inserted), and
// scrolling through 100 pages with every new row drawn.
// Targets: one-row change under 1 ms, next page under 5 ms (the rows' share;
// the home model's page read is measured on its own for comparison).

#include "AccountLibraryFill.h"
#include "BenchHome.h"
#include "account/SessionStoring.h"
#include "home/AudioImporting.h"
#include "home/HomeViewModel.h"
#include "home/NoteUnlocking.h"
#include "home/ObjectStoreHomeLibraryStore.h"
#include "home/UploadProgressTracker.h"
#include "main_window/NoteRowsModel.h"
#include "platform/async/ManualClock.h"
#include "platform/core/AppError.h"
#include "platform/core/Paths.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/store/Store.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The library, a home model on All notes and the rows over it.
struct Library {
    Library() {
        container = makeBenchAccountLibrary(dir.filePath(QStringLiteral("Library.store")));
        context = std::make_unique<StoreContext>(container);
        store = std::make_unique<ObjectStoreHomeLibraryStore>(*context);
        HomeDependencies deps = benchHomeDependencies(session, defaults, clock, importer, unlocker);
        home = std::make_unique<HomeViewModel>(*store, deps);
        home->selectDestination(HomeDestination::Kind::notes);
        home->reloadFromLibrary(false, true);
    }
    std::unique_ptr<NoteRowsModel> makeRows() {
        NoteRowsModel::Inputs inputs;
        inputs.uploads = &uploads;
        inputs.clock = &clock;
        return std::make_unique<NoteRowsModel>(*home, inputs);
    }
    // Lists every note.
    void listAll() {
        while (home->canLoadMore()) {
            home->reloadFromLibrary(true, false);
        }
    }

    QTemporaryDir dir;
    QSharedPointer<StoreContainer> container;
    std::unique_ptr<StoreContext> context;
    std::unique_ptr<ObjectStoreHomeLibraryStore> store;
    Session session;
    MemoryDefaults defaults;
    ManualClock clock;
    NoImporter importer;
    NoUnlocker unlocker;
    UploadProgressTracker uploads;
    std::unique_ptr<HomeViewModel> home;
};

// What a delegate reads to draw one row.
void drawRow(const NoteRowsModel &rows, int row) {
    const QModelIndex index = rows.index(row);
    for (int role = NoteRowsModel::NoteRole; role <= NoteRowsModel::AttachmentsRole; ++role) {
        benchmark::DoNotOptimize(rows.data(index, role));
    }
}

Library &library() {
    static Library shared;
    return shared;
}

void BM_RowsOverEveryNoteWithFirstScreen(benchmark::State &state) {
    Library &lib = library();
    lib.listAll();
    for (auto _ : state) {
        auto rows = lib.makeRows();
        for (int row = 0; row < 12; ++row) {
            drawRow(*rows, row);
        }
        benchmark::DoNotOptimize(rows->count());
    }
    state.counters["rows"] = double(lib.home->notes().size());
}
BENCHMARK(BM_RowsOverEveryNoteWithFirstScreen)->Unit(benchmark::kMillisecond);

void BM_OneNoteChangesOneRowRedrawn(benchmark::State &state) {
    Library &lib = library();
    lib.listAll();
    auto rows = lib.makeRows();
    const int target = 5000;
    drawRow(*rows, target);
    int redrawn = 0;
    QObject::connect(rows.get(), &QAbstractItemModel::dataChanged, rows.get(),
                     [&](const QModelIndex &from, const QModelIndex &to) {
                         for (int row = from.row(); row <= to.row(); ++row) {
                             drawRow(*rows, row);
                             ++redrawn;
                         }
                     });
    Note *note = rows->noteAt(target);
    int i = 0;
    for (auto _ : state) {
        note->setTitle(QStringLiteral("Renamed %1").arg(++i));
    }
    state.counters["rowsRedrawnPerChange"] = double(redrawn) / double(state.iterations());
}
BENCHMARK(BM_OneNoteChangesOneRowRedrawn)->Unit(benchmark::kMicrosecond);

void BM_NextPage(benchmark::State &state) {
    Library &lib = library();
    auto rows = lib.makeRows();
    for (auto _ : state) {
        state.PauseTiming();
        lib.home->reloadFromLibrary(false, true);
        state.ResumeTiming();
        lib.home->reloadFromLibrary(true, false);
        for (int row = 30; row < rows->count(); ++row) {
            drawRow(*rows, row);
        }
    }
    state.counters["rows"] = double(rows->count());
}
BENCHMARK(BM_NextPage)->Unit(benchmark::kMillisecond);

// The same page read with no rows model listening: what the home model's
// reload costs by itself (BM_NextPage minus this is the rows' own share).
void BM_NextPageStoreReadOnly(benchmark::State &state) {
    Library &lib = library();
    for (auto _ : state) {
        state.PauseTiming();
        lib.home->reloadFromLibrary(false, true);
        state.ResumeTiming();
        lib.home->reloadFromLibrary(true, false);
    }
}
BENCHMARK(BM_NextPageStoreReadOnly)->Unit(benchmark::kMillisecond);

// The next page after a note was edited and saved: the list's pages are read
// from the file again (the tasks and the counts of other entities are not).
void BM_NextPageAfterAnEdit(benchmark::State &state) {
    Library &lib = library();
    auto rows = lib.makeRows();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lib.home->reloadFromLibrary(false, true);
        Note *edited = lib.home->notes().value(7);
        edited->setTitle(QStringLiteral("Edited %1").arg(++round));
        lib.store->save();
        state.ResumeTiming();
        lib.home->reloadFromLibrary(true, false);
        for (int row = 30; row < rows->count(); ++row) {
            drawRow(*rows, row);
        }
    }
    state.counters["rows"] = double(rows->count());
}
BENCHMARK(BM_NextPageAfterAnEdit)->Unit(benchmark::kMillisecond);

void BM_ScrollThroughHundredPages(benchmark::State &state) {
    Library &lib = library();
    auto rows = lib.makeRows();
    for (auto _ : state) {
        state.PauseTiming();
        lib.home->reloadFromLibrary(false, true);
        state.ResumeTiming();
        for (int page = 0; page < 100; ++page) {
            const int from = rows->count();
            lib.home->reloadFromLibrary(true, false);
            for (int row = from; row < rows->count(); ++row) {
                drawRow(*rows, row);
            }
        }
    }
    state.counters["rows"] = double(rows->count());
}
BENCHMARK(BM_ScrollThroughHundredPages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QTemporaryDir root;
    Paths::setRootForTesting(root.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
