// The transcript tab's rows over a three-hour transcript (3,000 segments of
// 20 timed words): decoding and building the rows, showing every page, and
// following playback (the playing segment, the spoken word and the rows
// announced for one position update, published every 0.25 s). Targets: the
// rows add little to the decoding they follow (BM_BuildRows against
// BM_DecodeOnly, both of transcripts not decoded before), and a position
// update stays under 1 ms.

#include "note/TranscriptRowsModel.h"
#include "platform/async/ManualClock.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int segmentCount = 3000;
constexpr int wordsPerSegment = 20;
constexpr double segmentSeconds = 3.6; // 3,000 × 3.6 s = 3 hours

QString longTranscript(int recording = 0) {
    QList<SegmentDTO> segments;
    for (int i = 0; i < segmentCount; ++i) {
        SegmentDTO segment;
        segment.id = i + 1000;
        segment.segmentIndex = i;
        segment.startTime = QString::number(i * segmentSeconds, 'f', 2);
        segment.speakerLabel = QStringLiteral("Speaker %1").arg(i % 4);
        QList<WordDTO> words;
        QStringList texts;
        for (int w = 0; w < wordsPerSegment; ++w) {
            WordDTO word;
            word.text = QStringLiteral("word%1").arg(w + recording);
            word.start = qint64((i * segmentSeconds + w * 0.18) * 1000);
            word.end = *word.start + 170;
            texts.append(*word.text);
            words.append(word);
        }
        segment.text = texts.join(u' ');
        segment.words = words;
        segments.append(segment);
    }
    return SegmentDTO::transcriptJson(segments);
}

const QString &transcript() {
    static const QString text = longTranscript();
    return text;
}

// Transcripts that read alike but differ, more than the paging model keeps
// decoded: taken in turn, each is decoded anew, as a note's transcript is
// the first time it is shown.
const QString &unreadTranscript() {
    static const std::vector<QString> texts = [] {
        std::vector<QString> made;
        for (int recording = 1; recording <= 6; ++recording) {
            made.push_back(longTranscript(recording));
        }
        return made;
    }();
    static size_t next = 0;
    return texts[next++ % texts.size()];
}

// The paging model's decoding alone, for comparison with the build.
void BM_DecodeOnly(benchmark::State &state) {
    ManualClock clock;
    for (auto _ : state) {
        NoteDetailViewModel detail(clock);
        detail.loadTranscript(unreadTranscript());
        benchmark::DoNotOptimize(detail.segmentCount());
    }
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond)->Iterations(12);

// The same text through the wire records' general decoder (a JSON document
// first, then the records), for comparison with the one-pass reading above.
void BM_DecodeThroughJsonDocument(benchmark::State &state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(SegmentDTO::fromTranscriptJson(unreadTranscript()));
    }
}
BENCHMARK(BM_DecodeThroughJsonDocument)->Unit(benchmark::kMillisecond)->Iterations(12);

void BM_BuildRows(benchmark::State &state) {
    ManualClock clock;
    for (auto _ : state) {
        NoteDetailViewModel detail(clock);
        TranscriptRowsModel rows;
        rows.setDetail(&detail);
        detail.loadTranscript(unreadTranscript());
        benchmark::DoNotOptimize(rows.rowCount());
    }
}
BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ShowEveryPage(benchmark::State &state) {
    ManualClock clock;
    NoteDetailViewModel detail(clock);
    TranscriptRowsModel rows;
    rows.setDetail(&detail);
    for (auto _ : state) {
        state.PauseTiming();
        detail.loadTranscript(QString());
        detail.loadTranscript(transcript());
        state.ResumeTiming();
        for (int index = NoteDetailViewModel::pageSize; index < segmentCount;
             index += NoteDetailViewModel::pageSize) {
            detail.revealSegment(index);
        }
        benchmark::DoNotOptimize(rows.rowCount());
    }
}
// A fixed count: the untimed reload before each run costs far more than the paging.
BENCHMARK(BM_ShowEveryPage)->Unit(benchmark::kMillisecond)->Iterations(20);

// One position update while following playback with every page shown.
void BM_FollowPlayback(benchmark::State &state) {
    ManualClock clock;
    NoteDetailViewModel detail(clock);
    TranscriptRowsModel rows;
    rows.setDetail(&detail);
    detail.loadTranscript(transcript());
    detail.revealSegment(segmentCount - 1);
    rows.setTabSelected(true);
    rows.setIsPlaying(true);
    double seconds = 0;
    for (auto _ : state) {
        seconds += 0.25;
        if (seconds > segmentCount * segmentSeconds) {
            seconds = 0;
        }
        rows.setCurrentTime(seconds);
        benchmark::DoNotOptimize(rows.currentIndex());
    }
}
BENCHMARK(BM_FollowPlayback)->Unit(benchmark::kMicrosecond);

// The row text a delegate asks for, the spoken word in it.
void BM_RowPassage(benchmark::State &state) {
    ManualClock clock;
    NoteDetailViewModel detail(clock);
    TranscriptRowsModel rows;
    rows.setDetail(&detail);
    detail.loadTranscript(transcript());
    rows.setCurrentTime(10 * segmentSeconds + 0.1);
    const QModelIndex index = rows.index(10);
    for (auto _ : state) {
        benchmark::DoNotOptimize(rows.data(index, TranscriptRowsModel::PassageRole));
    }
}
BENCHMARK(BM_RowPassage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Made once, outside every measurement.
    transcript();
    unreadTranscript();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
