/*
 * Turns the chat's messages into list rows and brings the shown rows in step with each new state.
 * A showing stores the size and colours, builds one row per message, drops the layouts of messages
 * that left and hands the new rows to a comparison by message id, which announces only the
 * differences. A view reads the rows back by role, and an answer's laid-out parts are made at that
 * read and cached. The comparison needs ids that are unique within a thread.
 */
#include "ask_ai/AskAIMessagesModel.h"

#include "ask_ai/AIResponseText.h"
#include "library/AIMessage.h"
#include "library/Note.h"
#include "platform/core/ShownText.h"
#include "services/L10n.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QSet>

namespace {

// The numbers start above Qt::UserRole to stay clear of Qt's own roles. A new role needs an entry
// in roleNames() and a case in field(), otherwise QML cannot name it or reads an invalid value.
enum Role {
    KeyRole = Qt::UserRole + 1,
    MessageRole,
    IsAssistantRole,
    TextRole,
    PartsRole,
    ShowsRetryRole,
    RetryEnabledRole,
    SourcesRole,
    SourcesLabelRole,
    CopySymbolRole,
    CopyTipRole,
    UpSymbolRole,
    DownSymbolRole,
};

} // namespace

AskAIMessagesModel::AskAIMessagesModel(QTimeZone zone, QObject *parent)
    : QAbstractListModel(parent), m_zone(std::move(zone)) {}

int AskAIMessagesModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> AskAIMessagesModel::roleNames() const {
    return {
        {KeyRole, "key"},
        {MessageRole, "message"},
        {IsAssistantRole, "isAssistant"},
        {TextRole, "text"},
        {PartsRole, "parts"},
        {ShowsRetryRole, "showsRetry"},
        {RetryEnabledRole, "retryEnabled"},
        {SourcesRole, "sources"},
        {SourcesLabelRole, "sourcesLabel"},
        {CopySymbolRole, "copySymbol"},
        {CopyTipRole, "copyTip"},
        {UpSymbolRole, "upSymbol"},
        {DownSymbolRole, "downSymbol"},
    };
}

QVariant AskAIMessagesModel::value(int row, const QString &role) const {
    // Looks the role number up backwards from its name. An unknown name gives -1, which fails the
    // test below and yields an invalid value, as a row outside the list does.
    const int id = roleNames().key(role.toLatin1(), -1);
    return row >= 0 && row < m_rows.size() && id >= 0 ? field(m_rows.at(row), id) : QVariant();
}

QString AskAIMessagesModel::noteSymbol(const Note &note) {
    if (note.audioLength() > 0 || note.localAudioPath() || note.serverAudioUrl()) {
        return QStringLiteral("waveform");
    }
    return QStringLiteral("doc.text");
}

QString AskAIMessagesModel::shortDate(const QDateTime &date, const QTimeZone &zone) {
    // The instant is moved into the zone before its day is taken: 23:30 UTC on 4 May is already 5
    // May in a zone two hours ahead.
    return L10n::displayLocale().toString(date.toTimeZone(zone).date(), QStringLiteral("MMM d"));
}

QVariantList AskAIMessagesModel::sources(const QList<AICitationDTO> &citations,
                                         const QHash<qint64, Note *> &notes, const QTimeZone &zone) {
    QVariantList chips;
    for (const AICitationDTO &citation : citations) {
        // Null when no note has this id. The chip is made all the same, with the document symbol
        // and no date, so chips and citations keep the same positions.
        const Note *note = notes.value(citation.noteId);
        chips.append(QVariantMap{
            {QStringLiteral("title"), ShownText::title(citation.title)},
            {QStringLiteral("symbol"), note ? noteSymbol(*note) : QStringLiteral("doc.text")},
            {QStringLiteral("date"), note ? shortDate(note->timestamp(), zone) : QString()},
            {QStringLiteral("noteId"), citation.noteId},
        });
    }
    return chips;
}

AskAIMessagesModel::Row AskAIMessagesModel::row(AIMessage *message, const State &state,
                                                 const Texts &texts) const {
    Row row;
    row.id = message->id();
    row.message = message;
    row.text = message->message();
    // A question leaves the answer fields at their defaults, so new colours do not change its row.
    // Its retry can show and still be disabled, for example while offline.
    if (!message->isAssistant()) {
        const bool failed = message->deliveryStatus() == AIMessage::DeliveryStatus::Failed;
        row.showsRetry = failed;
        row.retryEnabled = failed && state.canAsk;
        return row;
    }
    const QList<AICitationDTO> citations = message->citations().value_or(QList<AICitationDTO>());
    // An empty `copiedID` equals no id, so before anything is copied no row gets the checkmark.
    const bool copied = state.copiedID == row.id;
    const QString feedback = message->feedback().value_or(QString());
    row.isAssistant = true;
    row.linkColor = state.linkColor;
    row.markerColor = state.markerColor;
    // The chips are resolved while the row is built, not when it is read, so a note's new date or
    // symbol makes the row differ and gets it announced.
    row.sources = sources(citations, state.notes, m_zone);
    // Exactly one citation takes the singular; none, or two and more, take the plural.
    row.sourcesLabel = citations.size() == 1 ? texts.source : texts.sources;
    row.copySymbol = copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
    row.copyTip = copied ? texts.copied : texts.copy;
    row.upSymbol = feedback == QLatin1String("up") ? QStringLiteral("hand.thumbsup.fill")
                                                   : QStringLiteral("hand.thumbsup");
    row.downSymbol = feedback == QLatin1String("down") ? QStringLiteral("hand.thumbsdown.fill")
                                                       : QStringLiteral("hand.thumbsdown");
    return row;
}

QVariant AskAIMessagesModel::field(const Row &row, int role) const {
    switch (role) {
    case KeyRole:
        return row.id.toString(QUuid::WithoutBraces);
    case MessageRole:
        return QVariant::fromValue<QObject *>(row.message);
    case IsAssistantRole:
        return row.isAssistant;
    case TextRole:
        return row.text;
    case PartsRole:
        return parts(row);
    case ShowsRetryRole:
        return row.showsRetry;
    case RetryEnabledRole:
        return row.retryEnabled;
    case SourcesRole:
        return row.sources;
    case SourcesLabelRole:
        return row.sourcesLabel;
    case CopySymbolRole:
        return row.copySymbol;
    case CopyTipRole:
        return row.copyTip;
    case UpSymbolRole:
        return row.upSymbol;
    case DownSymbolRole:
        return row.downSymbol;
    default:
        return {};
    }
}

QVariant AskAIMessagesModel::data(const QModelIndex &index, int role) const {
    // Rejects an invalid index, one of another model or one past the end, because at() below
    // requires a row that exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    return field(m_rows.at(index.row()), role);
}

QVariantList AskAIMessagesModel::parts(const Row &row) const {
    const AIMessage *message = row.message;
    if (!message || !row.isAssistant) {
        return QVariantList();
    }
    // A cached layout counts only if it was made from the same text, size and colours. Switching
    // from compact to full size, for instance, changes the base size from 13.5 to 14.5, so the old
    // layout no longer fits.
    auto cached = m_parts.constFind(row.id);
    if (cached == m_parts.constEnd() || cached->text != row.text || cached->compact != m_compact ||
        cached->linkColor != m_linkColor || cached->markerColor != m_markerColor) {
        const AIResponseText layout(row.text, m_compact ? 13.5 : 14.5);
        AIResponseStyle style;
        style.linkColor = m_linkColor;
        style.markerColor = m_markerColor;
        // The answer's text is in the app's font, as the documents show it.
        style.markerWidth = [](const QString &marker, int pixelSize) {
            // A default QFont is the application's font; only its size is set to that of the text
            // beside the marker.
            QFont font;
            font.setPixelSize(pixelSize);
            return QFontMetricsF(font).horizontalAdvance(marker);
        };
        // Inserting under the same id replaces the outdated layout, so a message has at most one.
        // The cache is mutable because data() is const.
        cached = m_parts.insert(row.id, {row.text, m_compact, m_linkColor, m_markerColor, layout.partsForView(style)});
    }
    return cached->parts;
}

void AskAIMessagesModel::show(const State &state) {
    // Set before the rows change: the signals sent by setRows() can make a view ask for parts at
    // once, and parts() lays them out with these members.
    m_compact = state.compact;
    m_linkColor = state.linkColor;
    m_markerColor = state.markerColor;
    const Texts texts{L10n::text("mac.askAI.source", "Source"), L10n::text("mac.askAI.sourcesLabel", "Sources"),
                      L10n::text(QStringLiteral("common.copied")),
                      L10n::text("mac.askAI.copyResponse", "Copy response")};
    QList<Row> rows;
    rows.reserve(state.messages.size());
    QSet<QUuid> shown;
    shown.reserve(state.messages.size());
    for (AIMessage *message : state.messages) {
        rows.append(row(message, state, texts));
        shown.insert(rows.last().id);
    }
    // Without this the cache would keep the answers of every conversation opened so far. erase()
    // returns the next entry, so the iterator advances only when nothing was erased.
    for (auto it = m_parts.begin(); it != m_parts.end();) {
        it = shown.contains(it.key()) ? std::next(it) : m_parts.erase(it);
    }
    setRows(rows);
}

int AskAIMessagesModel::indexOf(const QUuid &id, int from) const {
    for (int i = from; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id) {
            return i;
        }
    }
    return -1;
}

// The shown rows become `next` by removing, moving, inserting or updating
// only the rows that differ, so a ListView keeps its items (and its place).
void AskAIMessagesModel::setRows(const QList<Row> &next) {
    if (next == m_rows) {
        return;
    }
    const int before = int(m_rows.size());
    QSet<QUuid> wanted;
    wanted.reserve(next.size());
    for (const Row &row : next) {
        wanted.insert(row.id);
    }
    // Rows that leave, in runs from the end.
    for (int i = int(m_rows.size()) - 1; i >= 0;) {
        if (wanted.contains(m_rows.at(i).id)) {
            --i;
            continue;
        }
        // Widens the run downwards so neighbours leave in one announcement. With A B C D shown and
        // A D wanted, the run found at C starts at B, and rows 1 to 2 go together. Working from
        // the end keeps the lower positions valid.
        int first = i;
        while (first > 0 && !wanted.contains(m_rows.at(first - 1).id)) {
            --first;
        }
        beginRemoveRows({}, first, i);
        m_rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }
    // The ids now in the list, kept up to date by the insertions below, so telling a moved row
    // from a new one needs no scan.
    QSet<QUuid> present;
    present.reserve(m_rows.size());
    for (const Row &row : std::as_const(m_rows)) {
        present.insert(row.id);
    }
    // Every position in the new order: the same row (updated when it
    // changed), a row moved up from further down, or new rows in a run.
    const auto update = [&](int i) {
        if (!(m_rows.at(i) == next.at(i))) {
            m_rows[i] = next.at(i);
            const QModelIndex changed = index(i);
            Q_EMIT dataChanged(changed, changed);
        }
    };
    // Before each step, rows 0 to i - 1 already equal `next`. From A B C to C A X: B has left, C
    // moves from 1 to 0, A matches at 1, and X is inserted at 2.
    for (int i = 0; i < next.size(); ++i) {
        const QUuid &id = next.at(i).id;
        if (i < m_rows.size() && m_rows.at(i).id == id) {
            update(i);
            continue;
        }
        if (present.contains(id)) {
            // Always finds a row: the id is present, is not at `i`, and cannot lie before `i`
            // because those places hold other ids.
            const int found = indexOf(id, i + 1);
            // Qt's target is the row to insert before. For a move upwards that is also the final
            // position, so `i` serves both calls.
            beginMoveRows({}, found, found, {}, i);
            m_rows.move(found, i);
            endMoveRows();
            update(i);
            continue;
        }
        int last = i;
        while (last + 1 < next.size() && !present.contains(next.at(last + 1).id)) {
            ++last;
        }
        beginInsertRows({}, i, last);
        // Opens the gap once for the whole run; the blank rows are filled before endInsertRows(),
        // so a view never reads them.
        m_rows.insert(i, last - i + 1, Row());
        for (int j = i; j <= last; ++j) {
            m_rows[j] = next.at(j);
            present.insert(next.at(j).id);
        }
        endInsertRows();
        i = last;
    }
    // Sent last and only for a net difference: one row removed and one inserted leave the count as
    // it was.
    if (before != m_rows.size()) {
        Q_EMIT countChanged();
    }
}
