/*
 * Serves the transcript's segments as list rows and as one continuous HTML text, and follows
 * playback through both. rebuild copies the times and key of each segment into m_rows; m_shown is
 * how many of them the view sees, and syncShownRows moves it as more are displayed. A new time
 * goes through setCurrentTime to updatePlayback, which finds the playing segment and the marked
 * words and announces only the shown rows that changed. m_markedWords runs parallel to m_rows,
 * with -1 for no marked word.
 */
#include "note/TranscriptRowsModel.h"

#include "library/wire/SegmentDTO.h"
#include "note/NoteDetailViewModel.h"
#include "platform/core/ShownText.h"
#include "services/L10n.h"

#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>
#include <limits>

TranscriptRowsModel::TranscriptRowsModel(QObject *parent) : QAbstractListModel(parent) {}

TranscriptRowsModel::~TranscriptRowsModel() = default;

int TranscriptRowsModel::rowCount(const QModelIndex &parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : m_shown;
}

QVariant TranscriptRowsModel::data(const QModelIndex &index, int role) const {
    Q_ASSERT(checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid));
    if (!m_detail || index.row() >= int(m_rows.size())) {
        return {};
    }
    const int row = index.row();
    const Row &item = m_rows[size_t(row)];
    // The texts are made for the rows a view asks for, not for every segment.
    switch (role) {
    case TimeTextRole:
        return formatPassageTime(item.start);
    case SpeakerRole: {
        const SegmentDTO &segment = m_detail->segment(row);
        // A missing speaker label and an empty one are treated alike: both show the general word
        // for a speaker.
        const QString speaker = segment.speakerLabel.value_or(QString());
        return ShownText::title(speaker.isEmpty() ? L10n::text(QStringLiteral("mac.noteDetails.speaker"),
                                                               QStringLiteral("Speaker"))
                                                  : speaker);
    }
    case PassageRole:
        return passageOf(row).text;
    case MarkRole: {
        // The mark travels as "start,length,colour". For "Hello world" with the second word marked
        // and no mark colour set it is "6,5,#40808080"; without a mark it is empty.
        const Passage passage = passageOf(row);
        return passage.markStart < 0 ? QString()
                                     : QStringLiteral("%1,%2,%3")
                                           .arg(passage.markStart)
                                           .arg(passage.markLength)
                                           .arg(markBackground().name(QColor::HexArgb));
    }
    case CopyTextRole:
        return segmentCopyText(m_detail->segment(row));
    case CanCopyRole:
        return !segmentCopyText(m_detail->segment(row)).isEmpty();
    case CopyIdRole:
        return QStringLiteral("transcript-%1").arg(row);
    case AnchorRole:
        return QStringLiteral("segment-%1").arg(item.key);
    case StartRole:
        return item.start;
    case IsCurrentRole:
        // Compares keys and not row numbers, so rows that share a key with the playing one are
        // highlighted together. updatePlayback announces changes by the same rule.
        return m_currentIndex >= 0 && m_rows[size_t(m_currentIndex)].key == item.key;
    case IsLastRole:
        return row == m_shown - 1;
    case IsMarkedRole:
        // The cached index is tested first because it is cheap. The passage is then built as well,
        // since a word can be due without having a character to show, and such a row has no mark.
        return m_markedWords[size_t(row)] >= 0 && passageOf(row).markStart >= 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> TranscriptRowsModel::roleNames() const {
    return {{TimeTextRole, "timeText"}, {SpeakerRole, "speaker"}, {PassageRole, "passage"}, {MarkRole, "mark"},
            {CopyTextRole, "copyText"}, {CanCopyRole, "canCopy"}, {CopyIdRole, "copyId"},
            {AnchorRole, "anchor"},     {StartRole, "start"},     {IsCurrentRole, "isCurrent"},
            {IsLastRole, "isLast"},     {IsMarkedRole, "isMarked"}};
}

void TranscriptRowsModel::setDetail(NoteDetailViewModel *detail) {
    if (m_detail == detail) {
        return;
    }
    if (m_detail) {
        // Without this the former detail would still trigger rebuilds here.
        disconnect(m_detail, nullptr, this, nullptr);
    }
    m_detail = detail;
    if (m_detail) {
        connect(m_detail, &NoteDetailViewModel::segmentsChanged, this, &TranscriptRowsModel::rebuild);
        connect(m_detail, &NoteDetailViewModel::displayedSegmentCountChanged, this,
                &TranscriptRowsModel::syncShownRows);
        connect(m_detail, &NoteDetailViewModel::isLoadingMoreSegmentsChanged, this,
                &TranscriptRowsModel::pagingChanged);
        connect(m_detail, &NoteDetailViewModel::transcriptModeChanged, this,
                &TranscriptRowsModel::stateChanged);
        // The rows are emptied inside a reset, so the view does not go on asking for rows whose
        // segments are gone.
        connect(m_detail, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_rows.clear();
            m_markedWords.clear();
            m_shown = 0;
            m_currentIndex = -1;
            endResetModel();
        });
    }
    rebuild();
    Q_EMIT detailChanged();
}

void TranscriptRowsModel::rebuild() {
    beginResetModel();
    m_rows.clear();
    m_markedWords.clear();
    if (m_detail) {
        const int count = m_detail->segmentCount();
        m_rows.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            // The key and the range of word times are copied into the row, so that updatePlayback
            // can pass over rows without fetching their segments.
            const NoteDetailViewModel::SegmentOutline &outline = m_detail->outlineOf(i);
            m_rows.push_back(
                {m_detail->startOf(i), outline.key, outline.firstWordStart, outline.lastWordEnd});
        }
        // Sized together with m_rows, because both are indexed by the same segment number
        // throughout.
        m_markedWords.assign(m_rows.size(), -1);
    }
    m_shown = shownCount();
    // The old index refers to the former rows, so it is dropped before updatePlayback, which would
    // otherwise look up its key in the new ones.
    m_currentIndex = -1;
    m_continuousValid = false;
    endResetModel();
    // Has to come after endResetModel, because it emits dataChanged, which may not be sent while a
    // reset is open.
    updatePlayback();
    Q_EMIT currentIndexChanged();
    Q_EMIT continuousHtmlChanged();
    Q_EMIT pagingChanged();
    Q_EMIT stateChanged();
}

int TranscriptRowsModel::shownCount() const {
    if (!m_detail) {
        return 0;
    }
    // The displayed count and the rows arrive through separate signals, so the count is capped to
    // keep m_shown within m_rows.
    return std::min(m_detail->displayedSegmentCount(), int(m_rows.size()));
}

void TranscriptRowsModel::syncShownRows() {
    const int target = shownCount();
    if (target > m_shown) {
        const int lastBefore = m_shown - 1;
        // Going from 30 to 60 inserts rows 30 to 59. m_shown changes between begin and end,
        // because rowCount has to give the old number before and the new one after.
        beginInsertRows(QModelIndex(), m_shown, target - 1);
        m_shown = target;
        endInsertRows();
        if (lastBefore >= 0) {
            // The former last row gets its divider now.
            Q_EMIT dataChanged(index(lastBefore), index(lastBefore), {IsLastRole});
        }
    } else if (target < m_shown) {
        // The other way round, going from 60 to 30 removes rows 30 to 59, and row 29 becomes the
        // last and is announced as such.
        beginRemoveRows(QModelIndex(), target, m_shown - 1);
        m_shown = target;
        endRemoveRows();
        if (m_shown > 0) {
            Q_EMIT dataChanged(index(m_shown - 1), index(m_shown - 1), {IsLastRole});
        }
    }
    Q_EMIT pagingChanged();
}

TranscriptRowsModel::Passage TranscriptRowsModel::passageOf(int row) const {
    // A time of -1 tells segmentPassage to look for no word at all.
    return segmentPassage(m_detail->segment(row), m_markedWords[size_t(row)] >= 0 ? wordTimeMs() : -1);
}

void TranscriptRowsModel::markPassage(QObject *textEdit, int row) const {
    if (!textEdit || !m_detail || row < 0 || row >= m_shown) {
        return;
    }
    // Marking changes the document, which the item reports as a text change.
    static bool marking = false;
    // The changes below can make the view call this again, which would otherwise recurse. The flag
    // is static and so holds across all instances.
    if (marking) {
        return;
    }
    static const char *markedKey = "transcriptMarked";
    // The edit item itself remembers, in a property, whether it carries a mark. A row that has
    // just lost its word must therefore still go through once to be cleared.
    if (m_markedWords[size_t(row)] < 0 && !textEdit->property(markedKey).toBool()) {
        return; // nothing marked, nothing to clear: the document is left alone
    }
    const Passage passage = passageOf(row);
    // The offsets fit only the passage's own text. An item that shows something else at the
    // moment, such as another row's text, is left alone.
    if (textEdit->property("text").toString() != passage.text) {
        return;
    }
    auto *quickDocument = textEdit->property("textDocument").value<QQuickTextDocument *>();
    QTextDocument *document = quickDocument ? quickDocument->textDocument() : nullptr;
    if (!document) {
        return;
    }
    marking = true;
    // The document is only read: no step of the marks is kept for undoing.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    // One edit block joins clearing and marking, so the document reports them as a single change.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    // The whole text is reset first, which removes the previous mark wherever it was.
    cursor.setCharFormat(QTextCharFormat());
    if (passage.markStart >= 0) {
        QTextCharFormat mark;
        mark.setFontWeight(QFont::Bold);
        mark.setBackground(markBackground());
        cursor.setPosition(passage.markStart);
        // The first call sets the anchor at the start of the word, and KeepAnchor then extends the
        // selection to its end: for a mark of 6,5 that is positions 6 to 11.
        cursor.setPosition(passage.markStart + passage.markLength, QTextCursor::KeepAnchor);
        cursor.setCharFormat(mark);
    }
    cursor.endEditBlock();
    textEdit->setProperty(markedKey, passage.markStart >= 0);
    marking = false;
}

QColor TranscriptRowsModel::markBackground() const {
    // Without a valid colour the mark is a translucent grey, the same value segmentHtml falls back
    // to.
    return m_markColor.isValid() ? m_markColor : QColor(0x80, 0x80, 0x80, 0x40);
}

qint64 TranscriptRowsModel::wordTimeMs() const {
    // Word times are whole milliseconds; the position is truncated to them.
    if (!std::isfinite(m_currentTime)) {
        return 0;
    }
    const double ms = m_currentTime * 1000.0;
    // As a double the largest qint64 rounds up to 2^63, which no longer fits. The test therefore
    // includes equality, or the cast below could overflow.
    if (ms >= double(std::numeric_limits<qint64>::max())) {
        return std::numeric_limits<qint64>::max();
    }
    if (ms <= double(std::numeric_limits<qint64>::min())) {
        return std::numeric_limits<qint64>::min();
    }
    // The cast drops the fraction: 1.2349 s gives 1234.
    return qint64(ms);
}

// Finds the first word of a segment that is due now, or -1. It fetches the segment only if the
// time lies within the row's word range.
int TranscriptRowsModel::markedWordOf(int index) const {
    const Row &row = m_rows[size_t(index)];
    const qint64 t = wordTimeMs();
    // This test also guards the access below, which reads the optional word list unchecked: a row
    // without words needs an outline range that no time falls into.
    if (t < row.firstWordStart || t >= row.lastWordEnd) {
        return -1;
    }
    const QList<WordDTO> &words = *m_detail->segment(index).words;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const WordDTO &word = words[i];
        // The end is exclusive, so adjoining words do not overlap. With words at 1000 to 1400 and
        // 1400 to 1900, a time of 1400 gives the second. Words that lack a time are passed over.
        if (word.start && word.end && *word.start <= t && t < *word.end) {
            return int(i);
        }
    }
    return -1;
}

void TranscriptRowsModel::updatePlayback() {
    if (!m_detail) {
        return;
    }
    // The playing segment: scanning from the last, the first that has started.
    int current = -1;
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        // With starts at 0, 4.5 and 9 s, a time of 5.2 s gives index 1. Before the first start, or
        // when the time is NaN, no row matches and the index stays -1.
        if (m_rows[size_t(i)].start <= m_currentTime) {
            current = i;
            break;
        }
    }
    // The old index and key are read here, before m_currentIndex is overwritten below.
    const bool currentMoved = current != m_currentIndex;
    const bool hadOld = m_currentIndex >= 0;
    const bool hasNew = current >= 0;
    // The 0 is only a filler for a missing row. The hadOld and hasNew flags keep it from being
    // taken for a real key.
    const qint64 oldKey = hadOld ? m_rows[size_t(m_currentIndex)].key : 0;
    const qint64 newKey = hasNew ? m_rows[size_t(current)].key : 0;
    // The rows whose highlight turns on or off: those of the old and the new key.
    const bool keyMoved = hadOld != hasNew || oldKey != newKey;
    // Set before any dataChanged goes out, because data() reads it to answer IsCurrentRole.
    m_currentIndex = current;

    bool marksMoved = false;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const int marked = markedWordOf(i);
        const qint64 key = m_rows[size_t(i)].key;
        const bool highlightMoved = keyMoved && ((hadOld && key == oldKey) || (hasNew && key == newKey));
        const bool markMoved = marked != m_markedWords[size_t(i)];
        // Counts rows beyond m_shown too, because the continuous text contains all segments, shown
        // or not.
        marksMoved = marksMoved || markMoved;
        m_markedWords[size_t(i)] = marked;
        // The cache is updated for all rows, but only shown ones are announced, since the view
        // does not know the others.
        if (i < m_shown && (highlightMoved || markMoved)) {
            QList<int> roles;
            if (highlightMoved) {
                roles.append(IsCurrentRole);
            }
            if (markMoved) {
                roles.append(MarkRole);
                roles.append(IsMarkedRole);
            }
            Q_EMIT dataChanged(index(i), index(i), roles);
        }
    }
    if (marksMoved) {
        // The HTML is only declared stale here; continuousHtml builds it when it is next read.
        m_continuousValid = false;
        Q_EMIT continuousHtmlChanged();
    }
    if (currentMoved) {
        Q_EMIT currentIndexChanged();
    }
}

void TranscriptRowsModel::setCurrentTime(double seconds) {
    // NaN is unequal to itself, so without the second test setting NaN again would count as a
    // change.
    if (m_currentTime == seconds || (std::isnan(seconds) && std::isnan(m_currentTime))) {
        return;
    }
    m_currentTime = seconds;
    // Runs before the scrolling below, which uses the index found here.
    updatePlayback();
    Q_EMIT currentTimeChanged();
    if (m_followsPlayback && m_tabSelected && m_isPlaying) {
        scrollToPlayback();
    }
}

void TranscriptRowsModel::setIsPlaying(bool playing) {
    if (m_isPlaying != playing) {
        m_isPlaying = playing;
        Q_EMIT stateChanged();
    }
}

void TranscriptRowsModel::setHasAudio(bool hasAudio) {
    if (m_hasAudio != hasAudio) {
        m_hasAudio = hasAudio;
        Q_EMIT stateChanged();
    }
}

void TranscriptRowsModel::setTabSelected(bool selected) {
    if (m_tabSelected == selected) {
        return;
    }
    m_tabSelected = selected;
    if (selected) {
        // Coming back to the tab resumes following. The field is set directly, so that one
        // stateChanged covers both changes.
        m_followsPlayback = true;
    }
    Q_EMIT stateChanged();
}

void TranscriptRowsModel::setFollowsPlayback(bool follows) {
    if (m_followsPlayback != follows) {
        m_followsPlayback = follows;
        Q_EMIT stateChanged();
    }
}

bool TranscriptRowsModel::showsJumpToCurrent() const {
    // Offered only in the timeline while audio plays and the user has scrolled away; with
    // following on, the list moves by itself.
    return m_tabSelected && !m_followsPlayback && m_isPlaying && !isContinuous() && !m_rows.empty();
}

bool TranscriptRowsModel::isContinuous() const {
    return m_detail && m_detail->transcriptMode() == TranscriptMode::Continuous;
}

bool TranscriptRowsModel::isLoadingMore() const {
    return m_detail && m_detail->isLoadingMoreSegments();
}

bool TranscriptRowsModel::showsMoreButton() const {
    // Hidden while a page loads. scrolledTo relies on this to avoid asking again during a load.
    return m_detail && !m_detail->isLoadingMoreSegments() &&
           m_detail->displayedSegmentCount() < m_detail->segmentCount();
}

QString TranscriptRowsModel::continuousHtml() const {
    // Built on demand and cached, as it runs through all segments. The flag is cleared when the
    // rows, the marked words or the colour change.
    if (!m_continuousValid) {
        QString html;
        if (m_detail) {
            const qint64 t = wordTimeMs();
            for (int i = 0; i < m_detail->segmentCount(); ++i) {
                // Tests the text so far and not the index, so empty segments at the beginning
                // leave no leading space.
                if (!html.isEmpty()) {
                    html += u' ';
                }
                // Only segments with a marked word get the real time; the others get -1 and are
                // written without a mark.
                html += segmentHtml(m_detail->segment(i), m_markedWords[size_t(i)] >= 0 ? t : -1, m_markColor);
            }
        }
        m_continuousHtml = html;
        m_continuousValid = true;
    }
    return m_continuousHtml;
}

void TranscriptRowsModel::setMarkColor(const QColor &color) {
    if (m_markColor == color) {
        return;
    }
    m_markColor = color;
    m_continuousValid = false;
    for (int i = 0; i < m_shown; ++i) {
        // The colour shows only in marked rows, so the others need no update.
        if (m_markedWords[size_t(i)] >= 0) {
            Q_EMIT dataChanged(index(i), index(i), {MarkRole});
        }
    }
    Q_EMIT markColorChanged();
    Q_EMIT continuousHtmlChanged();
}

QVariantMap TranscriptRowsModel::texts() const {
    return {
        {QStringLiteral("title"), L10n::text(QStringLiteral("noteDetails.tabs.transcript")).toUpper()},
        {QStringLiteral("mode"),
         L10n::text(QStringLiteral("mac.home.detail.transcriptMode"), QStringLiteral("Mode"))},
        {QStringLiteral("timeline"), TranscriptMode::title(TranscriptMode::Timeline)},
        {QStringLiteral("continuous"), TranscriptMode::title(TranscriptMode::Continuous)},
        {QStringLiteral("copy"), L10n::text(QStringLiteral("common.copy"))},
        {QStringLiteral("copied"), L10n::text(QStringLiteral("common.copied"))},
        {QStringLiteral("showMore"), L10n::text(QStringLiteral("mac.noteDetails.transcript.showMore"),
                                                QStringLiteral("Show 30 more passages"))},
        {QStringLiteral("loadingMore"), L10n::text(QStringLiteral("mac.noteDetails.transcript.loadingMore"),
                                                   QStringLiteral("Loading more transcript…"))},
        {QStringLiteral("jumpToCurrent"),
         L10n::text(QStringLiteral("mac.noteDetails.transcript.jumpToCurrent"),
                    QStringLiteral("Jump to current"))},
    };
}

void TranscriptRowsModel::activateRow(int row) {
    // Without audio there is nothing to seek in, so a click on a passage does nothing.
    if (!m_hasAudio || row < 0 || row >= m_shown) {
        return;
    }
    Q_EMIT seekRequested(m_rows[size_t(row)].start);
    setFollowsPlayback(true);
}

void TranscriptRowsModel::setContinuous(bool continuous) {
    if (m_detail) {
        // The mode is kept in the detail model, and its transcriptModeChanged comes back as
        // stateChanged.
        m_detail->setTranscriptMode(continuous ? TranscriptMode::Continuous : TranscriptMode::Timeline);
    }
}

void TranscriptRowsModel::userScrolled() {
    // Scrolling reported while another tab is open does not end the following.
    if (m_tabSelected) {
        setFollowsPlayback(false);
    }
}

void TranscriptRowsModel::jumpToCurrent() {
    // Following is switched on first, so later time changes go on scrolling after this one jump.
    setFollowsPlayback(true);
    scrollToPlayback();
}

void TranscriptRowsModel::showMore() {
    if (m_detail) {
        m_detail->showMoreSegments();
    }
}

void TranscriptRowsModel::scrolledTo(double distanceToEnd) {
    // Loads ahead, once less than 600 is left to the end, so the user need not press the button.
    // Many scroll events in a row are harmless, because showsMoreButton is false during a load.
    if (m_tabSelected && distanceToEnd < 600 && showsMoreButton()) {
        showMore();
    }
}

void TranscriptRowsModel::scrollToPlayback() {
    if (!m_detail || m_currentIndex < 0) {
        return;
    }
    // The segment may lie beyond the displayed ones. Revealing it comes first, because a changed
    // count reaches m_shown through syncShownRows, and the test below needs the new value.
    m_detail->revealSegment(m_currentIndex);
    if (!isContinuous() && m_currentIndex < m_shown) {
        Q_EMIT scrollRequested(m_currentIndex);
    }
}

// Gives minutes and two-digit seconds, rounded down and without hours: 75.9 reads "1:15" and 3725
// reads "62:05". Negative times read "0:00", as do NaN and infinity.
QString TranscriptRowsModel::formatPassageTime(double seconds) {
    if (!std::isfinite(seconds)) {
        return QStringLiteral("0:00");
    }
    // Beyond what a qint64 holds the time is meaningless; it reads as the largest.
    const double clamped = std::min(std::max(seconds, 0.0), 9.0e15);
    const qint64 whole = qint64(clamped);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// Prefers the segment's own text and joins the words only when that is blank. Words without text
// are left out. An empty result means there is nothing to copy, which turns CanCopyRole off.
QString TranscriptRowsModel::segmentCopyText(const SegmentDTO &segment) {
    const QString trimmed = segment.text.value_or(QString()).trimmed();
    if (!trimmed.isEmpty()) {
        return trimmed;
    }
    if (segment.words && !segment.words->isEmpty()) {
        QStringList parts;
        for (const WordDTO &word : *segment.words) {
            if (word.text) {
                parts.append(*word.text);
            }
        }
        return parts.join(u' ');
    }
    return QString();
}

// Builds the plain text of a row and the place of the due word in it. The offsets count characters
// of this cleaned text, which is why markPassage compares texts before it uses them.
TranscriptRowsModel::Passage TranscriptRowsModel::segmentPassage(const SegmentDTO &segment, qint64 wordTimeMs) {
    // White space runs as rich text reads them: one space, none at the start.
    Passage passage;
    bool spacePending = false;
    // Appends `text`; returns where its first shown character went (-1 for none).
    const auto append = [&](QStringView text) {
        qsizetype firstShown = -1;
        for (const QChar c : text) {
            if (c.isSpace() && c != QChar::Nbsp) {
                // A run of white space is only noted here and written as one space before the next
                // character. At the start nothing is noted, so leading space vanishes.
                // Non-breaking spaces count as ordinary characters.
                spacePending = !passage.text.isEmpty();
                continue;
            }
            if (spacePending) {
                passage.text += u' ';
                spacePending = false;
            }
            // Taken after the pending space has been written, so a mark begins at the word's first
            // letter and not at the gap before it.
            if (firstShown < 0) {
                firstShown = passage.text.size();
            }
            passage.text += c;
        }
        return firstShown;
    };
    const auto end = [&] {
        // White space at the end is kept as a single space, since no further character comes to
        // write it.
        if (spacePending) {
            passage.text += u' ';
        }
        return passage;
    };
    if (!segment.words || segment.words->isEmpty()) {
        append(segment.text.value_or(QString()));
        return end();
    }
    bool first = true;
    for (const WordDTO &word : *segment.words) {
        if (!first) {
            // The separator goes through append as well, so it merges with spaces inside the
            // words: "Hello " and "world" give one space, not two.
            append(u" ");
        }
        first = false;
        const qsizetype start = append(word.text.value_or(QString()));
        // Only the first due word with a visible character is marked, even where word times
        // overlap.
        const bool marked = passage.markStart < 0 && start >= 0 && wordTimeMs >= 0 && word.start && word.end &&
                            *word.start <= wordTimeMs && wordTimeMs < *word.end;
        if (marked) {
            passage.markStart = int(start);
            // In "Hello world" the second word starts at 6, and the length is 11 - 6 = 5. A space
            // after the word is still pending at this point and so stays outside the mark.
            passage.markLength = int(passage.text.size() - start);
        }
    }
    return end();
}

// The HTML counterpart of segmentPassage for the continuous text. It leaves white space to the
// renderer and marks all words whose time span contains the given time.
QString TranscriptRowsModel::segmentHtml(const SegmentDTO &segment, qint64 wordTimeMs,
                                         const QColor &markColor) {
    if (!segment.words || segment.words->isEmpty()) {
        return segment.text.value_or(QString()).toHtmlEscaped();
    }
    QString html;
    bool first = true;
    for (const WordDTO &word : *segment.words) {
        if (!first) {
            html += u' ';
        }
        first = false;
        // The word is escaped before it is wrapped, so the tags added below are the only markup
        // here.
        const QString text = word.text.value_or(QString()).toHtmlEscaped();
        const bool marked =
            wordTimeMs >= 0 && word.start && word.end && *word.start <= wordTimeMs && wordTimeMs < *word.end;
        if (marked) {
            // Both values go into one arg call, which fills the places in a single pass. With two
            // chained calls, a "%2" inside the first value would be replaced as well.
            html +=
                QStringLiteral("<span style=\"background-color:%1\"><b>%2</b></span>")
                    .arg(markColor.isValid() ? markColor.name(QColor::HexArgb) : QStringLiteral("#40808080"),
                         text);
        } else {
            html += text;
        }
    }
    return html;
}
