// Library sync into a library-sized store: 10 pages of 100 server notes with
// 3 tasks each, upserted page by page (one save per page) into an account
// library that already holds 5,000 notes. Reports the time per page, for new
// notes and for the same pages synced again (all updates).

#include "library/LibrarySchema.h"
#include "library/Note.h"
#include "library/wire/FetchNoteDTO.h"
#include "platform/store/Store.h"
#include "sync/NoteSyncStore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// 10 pages of 100 make 1,000 incoming notes, so a first sync grows the library from 5,000 to 6,000
// notes.
constexpr int pages = 10;
constexpr int notesPerPage = 100;
constexpr int existingNotes = 5000;

// Holds what the runs share: a filled store file, which is copied and not written to again, and
// the incoming pages already decoded from JSON, so that decoding stays out of the measured time.
// path is built from dir and must stay declared after it.
struct Template {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Template.store"));
    QList<QList<FetchNoteDTO>> pageItems;

    Template() {
        {
            // The enclosing block ends the context and then the container before the constructor
            // goes on. freshLibrary copies only the file at this path, so the store should not
            // still be held open here when that happens.
            auto container = StoreContainer::open(path, LibrarySchema::accountSchema());
            StoreContext context(container);
            const auto base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
            for (int i = 0; i < existingNotes; ++i) {
                auto *note = new Note;
                note->setId(QUuid::createUuid());
                // Server ids run from 1,000,000 to 1,004,999, far above the incoming ids 1 to
                // 1,000. The first sync therefore meets no existing note with the same server id
                // and only adds notes.
                note->setServerNoteId(QString::number(1'000'000 + i));
                note->setTitle(QStringLiteral("Existing meeting %1").arg(i));
                note->setText(QStringLiteral("Transcript text of an earlier meeting. ").repeated(20));
                note->setTimestamp(base.addSecs(i));
                note->setLastEdited(base.addSecs(i));
                context.insert(note);
            }
            context.save();
        }
        for (int p = 0; p < pages; ++p) {
            QList<FetchNoteDTO> items;
            for (int n = 0; n < notesPerPage; ++n) {
                // Ids continue across pages without gaps or repeats: page 0 has 1 to 100, page 1
                // starts at 101 and page 9 ends at 1,000.
                const qint64 id = p * notesPerPage + n + 1;
                QJsonArray tasks;
                for (int t = 0; t < 3; ++t) {
                    // Task ids stay unique over all notes because t is below 10: note 7 has 70, 71
                    // and 72, and note 8 starts at 80.
                    tasks.append(QJsonObject{{"id", id * 10 + t},
                                             {"title", QStringLiteral("Follow up %1").arg(t)},
                                             {"description", "Send the notes to the team"},
                                             {"reminderDateTime", "2026-03-01T09:00:00.000Z"},
                                             {"status", "pending"},
                                             {"repeatRate", "weekly"},
                                             {"createdAt", "2026-01-02T10:00:00.000Z"},
                                             {"updatedAt", "2026-01-02T10:00:00.000Z"}});
                }
                items.append(FetchNoteDTO::fromJson(QJsonObject{
                    {"id", id},
                    {"title", QStringLiteral("Meeting %1").arg(id)},
                    {"text", QStringLiteral("What was said in the meeting. ").repeated(40)},
                    {"summary", "A short summary of the meeting."},
                    {"status", "COMPLETED"},
                    {"createdAt", "2026-01-02T10:00:00.000Z"},
                    {"updatedAt", "2026-01-03T10:00:00Z"},
                    {"lastEditedAt", "2026-01-03T10:00:00.000Z"},
                    {"isPinned", false},
                    {"isLocked", false},
                    {"noteType", "AUDIO"},
                    {"recording_details", QJsonObject{{"id", id},
                                                      {"mimeType", "audio/mp4"},
                                                      {"durationInSeconds", 1800},
                                                      {"type", "AUDIO"},
                                                      {"createdAt", "2026-01-02T10:00:00Z"},
                                                      {"updatedAt", "2026-01-02T10:00:00Z"},
                                                      {"recordingUrl", "https://cdn.example/a.m4a"}}},
                    {"tag", QJsonObject{{"id", 1}, {"name", "Work"}, {"color", "#336699"}}},
                    {"tasks", tasks}}));
            }
            pageItems.append(items);
        }
    }
};

// Built on the first call, then shared by both benchmarks.
Template &prepared() {
    static Template instance;
    return instance;
}

// A fresh copy of the 5,000-note library.
QSharedPointer<StoreContainer> freshLibrary(const QTemporaryDir &dir) {
    const QString path = dir.filePath(QStringLiteral("Library.store"));
    // QFile::copy refuses to overwrite, so a file left under this name would otherwise stay in
    // place and be opened instead of the template's copy.
    QFile::remove(path);
    QFile::copy(prepared().path, path);
    return StoreContainer::open(path, LibrarySchema::accountSchema());
}

// Both benchmarks run through here. With `again` set, the pages are first upserted untimed, so the
// timed pass finds all 1,000 notes present and updates them; without it, the timed pass inserts
// them.
void runPages(benchmark::State &state, bool again) {
    // Fetched ahead of the loop so that filling the template is not timed.
    auto &data = prepared();
    double pagesDone = 0;
    for (auto _ : state) {
        // The folder, copy, container and context are new in every iteration. Reusing them would
        // turn the inserts of the second iteration into updates. The declaration order matters
        // too: the store goes before its context, the context before the container, and the folder
        // last.
        state.PauseTiming();
        QTemporaryDir dir;
        auto container = freshLibrary(dir);
        StoreContext context(container);
        NoteSyncStore store(context, QStringLiteral("Untitled Note"));
        if (again) {
            for (const auto &items : data.pageItems) {
                store.upsert(items);
            }
        }
        state.ResumeTiming();
        for (const auto &items : data.pageItems) {
            store.upsert(items);
        }
        // The rate is pages per second, and kInvert turns it into seconds per page. Five
        // iterations count 50 pages, so 2.6 s of measured time gives 2.6 / 50 = 0.052, printed as
        // 52ms.
        pagesDone += pages;
    }
    // Seconds per page (printed with an SI prefix, e.g. "52ms").
    state.counters["per_page"] =
        benchmark::Counter(pagesDone, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_UpsertNewPages(benchmark::State &state) {
    runPages(state, false);
}
// The iteration count is fixed because the untimed copying would otherwise be repeated many times
// to fill the usual minimum time. Real time also counts waiting for the disk, which processor time
// would leave out, and the per_page counter follows it.
BENCHMARK(BM_UpsertNewPages)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_UpsertSamePagesAgain(benchmark::State &state) {
    runPages(state, true);
}
BENCHMARK(BM_UpsertSamePagesAgain)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    // Rich-text fallbacks may lay out text; give them a platform without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen while the application object is constructed, so the variable has to
    // be set before this line.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // prepared() first runs inside a benchmark, so a StoreError from filling the template is
    // caught here as well as one from an upsert. qFatal ends the process, so a failed run does not
    // reach the normal exit with status 0.
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const StoreError &error) {
        qFatal("store error: %s", qPrintable(error.detail()));
    }
    benchmark::Shutdown();
    return 0;
}
