#pragma once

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

    const QList<SegmentDTO> &segments() const { return m_transcript->segments; }
    int segmentCount() const { return int(m_transcript->segments.size()); }
    // segmentStart of the segment at `index`, read once when decoded.
    double startOf(int index) const { return m_transcript->starts[size_t(index)]; }
    int displayedSegmentCount() const { return m_displayedSegmentCount; }
    bool isLoadingMoreSegments() const { return m_isLoadingMoreSegments; }
    TranscriptMode::Value transcriptMode() const { return m_transcriptMode; }
    void setTranscriptMode(TranscriptMode::Value mode);

    // Decodes `text` (a JSON list of segments) unless it is the text decoded
    // last; anything that is not such a list gives no segments. Resets the
    // paging to the first page; keeps the presentation.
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

    // A stored text decoded, with each segment's start.
    struct Decoded {
        QList<SegmentDTO> segments;
        std::vector<double> starts;
    };
    static std::shared_ptr<const Decoded> decoded(const std::optional<QString> &text);

    Sleeper &m_sleeper;
    std::shared_ptr<const Decoded> m_transcript;
    int m_displayedSegmentCount = pageSize;
    bool m_isLoadingMoreSegments = false;
    TranscriptMode::Value m_transcriptMode = TranscriptMode::Timeline;
    std::optional<QString> m_loadedTranscriptJSON;
};
