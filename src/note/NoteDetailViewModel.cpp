/*
 * Decodes a transcript's stored text into a shared Decoded object and pages through it.
 * loadTranscript() swaps that object and resets the paging; the paging methods then only move the
 * displayed count. For a text in the stored shape, starts and outlines are read up front and
 * segment() fills in the rest on demand, writing into an object that is otherwise const. Neither
 * that nor the static cache of recent texts is locked, so all of it has to stay on one thread.
 */
#include "note/NoteDetailViewModel.h"

#include "library/TranscriptReader.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// Starting from the shared empty transcript keeps m_transcript non-null, which the accessors rely
// on: they dereference it unchecked.
NoteDetailViewModel::NoteDetailViewModel(Sleeper &sleeper, QObject *parent)
    : QObject(parent), m_sleeper(sleeper), m_transcript(decoded(std::nullopt)) {}

NoteDetailViewModel::NoteDetailViewModel(QObject *parent)
    : NoteDetailViewModel(SystemSleeper::shared(), parent) {}

NoteDetailViewModel::~NoteDetailViewModel() = default;

void NoteDetailViewModel::setTranscriptMode(TranscriptMode::Value mode) {
    if (m_transcriptMode != mode) {
        m_transcriptMode = mode;
        Q_EMIT transcriptModeChanged();
    }
}

std::shared_ptr<const NoteDetailViewModel::Decoded>
NoteDetailViewModel::decoded(const std::optional<QString> &text) {
    static const auto none = std::make_shared<const Decoded>();
    if (!text) {
        return none;
    }
    // The last few texts decoded, newest first: going back to a note shows
    // its transcript without reading thousands of segments again.
    static std::vector<std::pair<QString, std::shared_ptr<const Decoded>>> recent;
    constexpr size_t kept = 4;
    for (auto it = recent.begin(); it != recent.end(); ++it) {
        if (it->first == *text) {
            // Moves the hit to the front and shifts the newer ones back: with A, B, C and a hit on
            // C the order becomes C, A, B. The text unused for longest thus stays last, where
            // pop_back() drops it.
            std::rotate(recent.begin(), it, std::next(it));
            return recent.front().second;
        }
    }
    auto fresh = std::make_shared<Decoded>();
    const auto outline = [&](const SegmentDTO &segment, qint64 firstWordStart, qint64 lastWordEnd) {
        fresh->outlines.push_back({segment.segmentIndex.value_or(segment.id.value_or(0)), firstWordStart,
                                   lastWordEnd});
        fresh->starts.push_back(segmentStart(segment));
    };
    if (auto places = TranscriptReader::outlinePlain(*text)) {
        // The stored shape: the segments are read as they are asked for.
        fresh->text = *text;
        fresh->places = std::move(*places);
        fresh->outlines.reserve(fresh->places.size());
        fresh->starts.reserve(fresh->places.size());
        // Holds only the three fields that outline() reads and is reused for each segment in turn.
        SegmentDTO keys;
        for (TranscriptReader::Outline &place : fresh->places) {
            keys.startTime = std::move(place.startTime);
            keys.segmentIndex = place.segmentIndex;
            keys.id = place.id;
            outline(keys, place.firstWordStart, place.lastWordEnd);
        }
        // One empty slot per segment; an empty slot tells segment() to read it from the text.
        fresh->segments.resize(fresh->places.size());
    } else {
        QList<SegmentDTO> segments;
        try {
            segments = TranscriptReader::read(*text);
        } catch (const std::exception &) {
            // A text that cannot be read counts as a transcript without segments, and that result
            // is cached like any other.
            segments.clear();
        }
        for (const SegmentDTO &segment : std::as_const(segments)) {
            const TranscriptReader::WordSpan span = TranscriptReader::WordSpan::of(segment.words);
            outline(segment, span.firstStart, span.lastEnd);
            // Every slot is filled here, so segment() does not turn to `places`, which stays empty
            // on this path.
            fresh->segments.emplace_back(segment);
        }
    }
    recent.insert(recent.begin(), {*text, fresh});
    // A dropped entry lives on while a model still shows it, through the shared pointer.
    if (recent.size() > kept) {
        recent.pop_back();
    }
    return fresh;
}

void NoteDetailViewModel::loadTranscript(const std::optional<QString> &text) {
    // Loading the same text again keeps the pages already shown.
    if (text == m_loadedTranscriptJSON) {
        return;
    }
    m_loadedTranscriptJSON = text;
    m_transcript = decoded(text);
    Q_EMIT segmentsChanged();
    // The count may exceed the number of segments: 10 segments still give 30, and
    // visibleSegments() takes the smaller of the two.
    setDisplayedSegmentCount(pageSize);
    setIsLoadingMoreSegments(false);
}

const SegmentDTO &NoteDetailViewModel::segment(int index) const {
    // The returned reference points into the decoded transcript, so it should not be held across a
    // loadTranscript().
    std::optional<SegmentDTO> &read = m_transcript->segments[size_t(index)];
    if (!read) {
        read = TranscriptReader::readOutlined(m_transcript->text, m_transcript->places[size_t(index)]);
    }
    return *read;
}

QList<SegmentDTO> NoteDetailViewModel::visibleSegments() const {
    QList<SegmentDTO> shown;
    for (int i = 0; i < std::min(m_displayedSegmentCount, segmentCount()); ++i) {
        shown.append(segment(i));
    }
    return shown;
}

QCoro::Task<void> NoteDetailViewModel::showMoreSegments() {
    if (m_displayedSegmentCount >= segmentCount() || m_isLoadingMoreSegments) {
        co_return;
    }
    setIsLoadingMoreSegments(true);
    LifetimeGuard alive(this);
    Sleeper &sleeper = m_sleeper;
    try {
        // A pause still running when the model goes finds it gone and stops.
        auto pause = sleeper.sleep(pagePause);
        co_await std::move(pause);
    } catch (const CancelledError &) {
        // A cancelled pause ends like a finished one.
    }
    // The model may have been destroyed during the pause, so no member is touched before this
    // check.
    if (!alive) {
        co_return;
    }
    setDisplayedSegmentCount(std::min(m_displayedSegmentCount + pageSize, segmentCount()));
    setIsLoadingMoreSegments(false);
}

void NoteDetailViewModel::revealSegment(int index) {
    if (index < m_displayedSegmentCount || index >= segmentCount()) {
        return;
    }
    // Rounds up to whole pages: index 65 gives (65 / 30 + 1) * 30 = 90, or 70 when there are only
    // 70 segments.
    setDisplayedSegmentCount(std::min(segmentCount(), (index / pageSize + 1) * pageSize));
}

double NoteDetailViewModel::segmentStart(const SegmentDTO &segment) {
    const QString text = segment.startTime.value_or(QString());
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace()) {
        return 0;
    }
    // The stored form (digits with one point between them, "123.45") is read
    // straight: QString's reading goes through the locale machinery, and a
    // transcript's thousands of starts are read when it is first shown. Both
    // give the nearest double.
    char ascii[32];
    bool plain = text.size() < qsizetype(sizeof ascii) && text.front().isDigit() && text.back().isDigit();
    int points = 0;
    for (qsizetype i = 0; plain && i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        plain = (c >= u'0' && c <= u'9') || (c == u'.' && ++points == 1);
        ascii[i] = char(c);
    }
    if (plain) {
        double value = 0;
        const auto [end, error] = std::from_chars(ascii, ascii + text.size(), value);
        if (error == std::errc() && end == ascii + text.size()) {
            return value;
        }
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

int NoteDetailViewModel::currentSegmentIndex(double seconds) const {
    // Searched from the end, so of equal starts the last wins: with starts 0, 5 and 9, second 7
    // gives index 1.
    for (int i = segmentCount() - 1; i >= 0; --i) {
        if (startOf(i) <= seconds) {
            return int(i);
        }
    }
    return -1;
}

void NoteDetailViewModel::setDisplayedSegmentCount(int count) {
    if (m_displayedSegmentCount != count) {
        m_displayedSegmentCount = count;
        Q_EMIT displayedSegmentCountChanged();
    }
}

void NoteDetailViewModel::setIsLoadingMoreSegments(bool value) {
    if (m_isLoadingMoreSegments != value) {
        m_isLoadingMoreSegments = value;
        Q_EMIT isLoadingMoreSegmentsChanged();
    }
}
