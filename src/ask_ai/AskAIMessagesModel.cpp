#include "ask_ai/AskAIMessagesModel.h"

#include "ask_ai/AIResponseText.h"
#include "library/AIMessage.h"
#include "library/Note.h"
#include "platform/core/ShownText.h"
#include "services/L10n.h"

#include <QLocale>
#include <QSet>

AskAIMessagesModel::AskAIMessagesModel(QTimeZone zone, QObject *parent)
    : AskAIRows({"message", "isAssistant", "text", "blocks", "showsRetry", "retryEnabled", "sources",
                 "sourcesLabel", "copySymbol", "copyTip", "upSymbol", "downSymbol"},
                parent),
      m_zone(std::move(zone)) {
    m_blocksRole = roleNames().key("blocks", -1);
}

QString AskAIMessagesModel::noteSymbol(const Note &note) {
    if (note.audioLength() > 0 || note.localAudioPath() || note.serverAudioUrl()) {
        return QStringLiteral("waveform");
    }
    return QStringLiteral("doc.text");
}

QString AskAIMessagesModel::shortDate(const QDateTime &date, const QTimeZone &zone) {
    return L10n::displayLocale().toString(date.toTimeZone(zone).date(), QStringLiteral("MMM d"));
}

QVariantList AskAIMessagesModel::sources(const QList<AICitationDTO> &citations,
                                         const QHash<qint64, Note *> &notes, const QTimeZone &zone) {
    QVariantList chips;
    for (const AICitationDTO &citation : citations) {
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

QVariantList AskAIMessagesModel::withLinkColor(QVariantList blocks, const QString &color) {
    if (color.isEmpty()) {
        return blocks;
    }
    const QString tag = QStringLiteral("<a href=\"");
    const QString colored = QStringLiteral("<a style=\"color:%1\" href=\"").arg(color.toHtmlEscaped());
    for (QVariant &block : blocks) {
        QVariantMap map = block.toMap();
        map.insert(QStringLiteral("html"), map.value(QStringLiteral("html")).toString().replace(tag, colored));
        QStringList items = map.value(QStringLiteral("itemsHtml")).toStringList();
        for (QString &item : items) {
            item.replace(tag, colored);
        }
        map.insert(QStringLiteral("itemsHtml"), items);
        block = map;
    }
    return blocks;
}

QVariantMap AskAIMessagesModel::row(AIMessage *message, const State &state) {
    const QString key = message->id().toString(QUuid::WithoutBraces);
    QVariantMap row{
        {QStringLiteral("key"), key},
        {QStringLiteral("message"), QVariant::fromValue<QObject *>(message)},
        {QStringLiteral("text"), message->message()},
        {QStringLiteral("sources"), QVariantList()},
        {QStringLiteral("sourcesLabel"), QString()},
        {QStringLiteral("copySymbol"), QString()},
        {QStringLiteral("copyTip"), QString()},
        {QStringLiteral("upSymbol"), QString()},
        {QStringLiteral("downSymbol"), QString()},
    };
    if (!message->isAssistant()) {
        const bool failed = message->deliveryStatus() == AIMessage::DeliveryStatus::Failed;
        row.insert(QStringLiteral("isAssistant"), false);
        row.insert(QStringLiteral("showsRetry"), failed);
        row.insert(QStringLiteral("retryEnabled"), failed && state.canAsk);
        return row;
    }
    const QList<AICitationDTO> citations = message->citations().value_or(QList<AICitationDTO>());
    const bool copied = state.copiedID == message->id();
    const QString feedback = message->feedback().value_or(QString());
    row.insert(QStringLiteral("isAssistant"), true);
    // The blocks come from data(); a new link colour still changes the row.
    row.insert(QStringLiteral("linkColor"), state.linkColor);
    row.insert(QStringLiteral("showsRetry"), false);
    row.insert(QStringLiteral("retryEnabled"), false);
    row.insert(QStringLiteral("sources"), sources(citations, state.notes, m_zone));
    row.insert(QStringLiteral("sourcesLabel"), citations.size() == 1 ? L10n::text("mac.askAI.source", "Source")
                                                                      : L10n::text("mac.askAI.sourcesLabel", "Sources"));
    row.insert(QStringLiteral("copySymbol"), copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    row.insert(QStringLiteral("copyTip"), copied ? L10n::text(QStringLiteral("common.copied"))
                                                 : L10n::text("mac.askAI.copyResponse", "Copy response"));
    row.insert(QStringLiteral("upSymbol"), feedback == QLatin1String("up") ? QStringLiteral("hand.thumbsup.fill")
                                                                           : QStringLiteral("hand.thumbsup"));
    row.insert(QStringLiteral("downSymbol"), feedback == QLatin1String("down")
                                                 ? QStringLiteral("hand.thumbsdown.fill")
                                                 : QStringLiteral("hand.thumbsdown"));
    return row;
}

QVariant AskAIMessagesModel::data(const QModelIndex &index, int role) const {
    if (role != m_blocksRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return AskAIRows::data(index, role);
    }
    const auto *message = qobject_cast<const AIMessage *>(
        rows().at(index.row()).value(QStringLiteral("message")).value<QObject *>());
    if (!message || !message->isAssistant()) {
        return QVariantList();
    }
    auto cached = m_blocks.constFind(message->id());
    if (cached == m_blocks.constEnd() || cached->text != message->message() ||
        cached->linkColor != m_linkColor) {
        const AIResponseText layout(message->message(), m_compact ? 13.5 : 14.5);
        cached = m_blocks.insert(message->id(), {message->message(), m_linkColor,
                                                 withLinkColor(layout.blocksForView(), m_linkColor)});
    }
    return cached->blocks;
}

void AskAIMessagesModel::show(const State &state) {
    m_compact = state.compact;
    m_linkColor = state.linkColor;
    QList<QVariantMap> rows;
    rows.reserve(state.messages.size());
    QSet<QUuid> shown;
    for (AIMessage *message : state.messages) {
        rows.append(row(message, state));
        shown.insert(message->id());
    }
    for (auto it = m_blocks.begin(); it != m_blocks.end();) {
        it = shown.contains(it.key()) ? std::next(it) : m_blocks.erase(it);
    }
    setRows(rows);
}
