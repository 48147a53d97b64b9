#pragma once

#include "library/TranscriptReader.h"
#include "library/wire/SegmentDTO.h"
#include "note/TranscriptMode.h"
#include <chrono>

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

class Sleeper;

// The transcript of the shown note: decoded once per distinct stored text (a
// note opened again finds its recent transcript decoded) and shown 30
// segments at a time, plus the screen's choice of presentation. Main thread
// only; never writes to the note.
class NoteDetailViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int segmentCount READ segmentCount NOTIFY segmentsChanged)
    Q_PROPERTY(int displayedSegmentCount READ displayedSegmentCount NOTIFY displayedSegmentCountChanged)
    Q_PROPERTY(bool isLoadingMoreSegments READ isLoadingMoreSegments NOTIFY isLoadingMoreSegmentsChanged)
    Q_PROPERTY(TranscriptMode::Value transcriptMode READ transcriptMode WRITE setTranscriptMode NOTIFY
                   transcriptModeChanged)

public:
    // `sleeper` times the pause of showMoreSegments.
    explicit NoteDetailViewModel(Sleeper &sleeper, QObject *parent = nullptr);
    explicit NoteDetailViewModel(QObject *parent = nullptr);
    ~NoteDetailViewModel() override;

    // The segment at `index` (0 ≤ index < segmentCount), read from the stored
    // text the first time it is asked for.
    const SegmentDTO &segment(int index) const;
    int segmentCount() const { return int(m_transcript->outlines.size()); }
    // segmentStart of the segment at `index`, read once when decoded.
    double startOf(int index) const { return m_transcript->starts[size_t(index)]; }
    // What a list needs of every segment before it shows any, read once when decoded.
    struct SegmentOutline {
        // The segment's segmentIndex, else its id, else 0.
        qint64 key = 0;
        // The earliest start and latest end of its words that have both;
        // 0 and -1 when it has no words (the earliest start is the largest
        // qint64 when none of its words has both).
        qint64 firstWordStart = 0;
        qint64 lastWordEnd = -1;
    };
    const SegmentOutline &outlineOf(int index) const { return m_transcript->outlines[size_t(index)]; }
    int displayedSegmentCount() const { return m_displayedSegmentCount; }
    bool isLoadingMoreSegments() const { return m_isLoadingMoreSegments; }
    TranscriptMode::Value transcriptMode() const { return m_transcriptMode; }
    void setTranscriptMode(TranscriptMode::Value mode);

    // Decodes `text` (a JSON list of segments) unless it is the text decoded
    // last; anything that is not such a list gives no segments. A text in
    // the stored shape is only outlined here, each segment read when first
    // asked for. Resets the paging to the first page; keeps the presentation.
    void loadTranscript(const std::optional<QString> &text);
    // The leading displayedSegmentCount segments.
    QList<SegmentDTO> visibleSegments() const;
    // Shows the next page after a 0.1 s pause; a call during the pause does nothing.
    QCoro::Task<void> showMoreSegments();
    // Grows the shown pages up to the end of the page holding `index`.
    Q_INVOKABLE void revealSegment(int index);

    // Where a segment starts: its startTime read as a decimal number of
    // seconds (the whole text, no surrounding spaces); 0 when absent or invalid.
    static double segmentStart(const SegmentDTO &segment);
    // The segment playing at `seconds`: the last one whose start is at most
    // `seconds`; -1 when it lies before every start.
    Q_INVOKABLE int currentSegmentIndex(double seconds) const;

    static constexpr int pageSize = 30;
    static constexpr std::chrono::milliseconds pagePause{100};

Q_SIGNALS:
    void segmentsChanged();
    void displayedSegmentCountChanged();
    void isLoadingMoreSegmentsChanged();
    void transcriptModeChanged();

private:
    void setDisplayedSegmentCount(int count);
    void setIsLoadingMoreSegments(bool value);

    // A stored text decoded: each segment's start and outline, and the
    // segments read so far (all of them where the general decoder read the
    // text). Read on the main thread only.
    struct Decoded {
        QString text;
        std::vector<TranscriptReader::Outline> places; // where each segment lies in `text`
        std::vector<SegmentOutline> outlines;
        std::vector<double> starts;
        mutable std::vector<std::optional<SegmentDTO>> segments;
    };
    static std::shared_ptr<const Decoded> decoded(const std::optional<QString> &text);

    Sleeper &m_sleeper;
    std::shared_ptr<const Decoded> m_transcript;
    int m_displayedSegmentCount = pageSize;
    bool m_isLoadingMoreSegments = false;
    TranscriptMode::Value m_transcriptMode = TranscriptMode::Timeline;
    std::optional<QString> m_loadedTranscriptJSON;
};
