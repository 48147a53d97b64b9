#include "note/NoteDetailViewModel.h"

#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"

#include <cmath>

NoteDetailViewModel::NoteDetailViewModel(Sleeper &sleeper, QObject *parent)
    : QObject(parent), m_sleeper(sleeper) {}

NoteDetailViewModel::NoteDetailViewModel(QObject *parent)
    : NoteDetailViewModel(SystemSleeper::shared(), parent) {}

NoteDetailViewModel::~NoteDetailViewModel() = default;

void NoteDetailViewModel::setTranscriptMode(TranscriptMode::Value mode) {
    if (m_transcriptMode != mode) {
        m_transcriptMode = mode;
        Q_EMIT transcriptModeChanged();
    }
}

void NoteDetailViewModel::loadTranscript(const std::optional<QString> &text) {
    if (text == m_loadedTranscriptJSON) {
        return;
    }
    m_loadedTranscriptJSON = text;
    QList<SegmentDTO> decoded;
    if (text) {
        try {
            decoded = SegmentDTO::fromTranscriptJson(*text);
        } catch (const std::exception &) {
            decoded.clear();
        }
    }
    m_segments = decoded;
    Q_EMIT segmentsChanged();
    setDisplayedSegmentCount(pageSize);
    setIsLoadingMoreSegments(false);
}

QList<SegmentDTO> NoteDetailViewModel::visibleSegments() const {
    return m_segments.mid(0, std::min<qsizetype>(m_displayedSegmentCount, m_segments.size()));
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
    setDisplayedSegmentCount(std::min(segmentCount(), (index / pageSize + 1) * pageSize));
}

double NoteDetailViewModel::segmentStart(const SegmentDTO &segment) {
    const QString text = segment.startTime.value_or(QString());
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace()) {
        return 0;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

int NoteDetailViewModel::currentSegmentIndex(double seconds) const {
    for (qsizetype i = m_segments.size() - 1; i >= 0; --i) {
        if (segmentStart(m_segments[i]) <= seconds) {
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
