/*
 * Turns the chat's filtered conversations into rows grouped by age. The constructor ties four of
 * the chat's signals to reload and runs it once, so rows exist before the first signal. reload
 * sorts the conversations into four buckets by date, flattens the buckets in order, hands the rows
 * to setRows and then settles the text for an empty list. Ages are measured against the clock at
 * that moment, so a conversation moves to another section only at the next reload.
 */
#include "ask_ai/AskAIHistoryModel.h"

#include "ask_ai/AskAIViewModel.h"
#include "library/AIConversation.h"
#include "platform/async/Clock.h"
#include "platform/core/ShownText.h"
#include "services/L10n.h"

#include <array>

AskAIHistoryModel::AskAIHistoryModel(AskAIViewModel &chat, const Clock &clock, QTimeZone zone,
                                     QObject *parent)
    : AskAIRows(
          {"conversation", "title", "subtitle", "symbol", "starred", "selected", "section", "favoriteText"},
          parent),
      m_chat(chat), m_clock(clock), m_zone(std::move(zone)) {
    // The loop deduces one type for the whole list, so a signal added here must have the same
    // signature as the others.
    for (auto signal : {&AskAIViewModel::conversationsChanged, &AskAIViewModel::conversationChanged,
                        &AskAIViewModel::searchChanged, &AskAIViewModel::favoritesOnlyChanged}) {
        connect(&m_chat, signal, this, &AskAIHistoryModel::reload);
    }
    reload();
}

// Today and yesterday are calendar days in the zone, not spans of 24 hours: 23:30 UTC is already
// 01:30 of the next day at UTC+2. The next limit is a moment: if now is the 10th at 15:00, the 3rd
// at 15:00 is still within the 7 days and 14:59 is earlier.
AskAIHistoryModel::Bucket AskAIHistoryModel::bucket(const QDateTime &date, const QDateTime &now,
                                                    const QTimeZone &zone) {
    const QDate day = date.toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    if (day == today) {
        return Bucket::today;
    }
    if (day == today.addDays(-1)) {
        return Bucket::yesterday;
    }
    // Days are subtracted in the zone, so the limit keeps the local time of day across a clock
    // change.
    const QDateTime weekLimit = now.toTimeZone(zone).addDays(-7);
    return date >= weekLimit ? Bucket::previous7Days : Bucket::earlier;
}

QString AskAIHistoryModel::title(Bucket bucket) {
    switch (bucket) {
    case Bucket::today:
        return L10n::text(QStringLiteral("home.section.today"));
    case Bucket::yesterday:
        return L10n::text(QStringLiteral("home.section.yesterday"));
    case Bucket::previous7Days:
        return L10n::text("mac.askAI.history.previous7Days", "Previous 7 days");
    // Leaves the switch for the return below, which gives the function a result on every path.
    case Bucket::earlier:
        break;
    }
    return L10n::text("mac.askAI.history.earlier", "Earlier");
}

QString AskAIHistoryModel::emptyText() const {
    return m_emptyText;
}

void AskAIHistoryModel::reload() {
    const QDateTime now = m_clock.now();
    std::array<QList<AIConversation *>, 4> groups;
    const QList<AIConversation *> filtered = m_chat.filteredConversations();
    for (AIConversation *conversation : filtered) {
        // A conversation without a last message is dated by its creation.
        const QDateTime date = conversation->lastMessageAt().value_or(conversation->createdAt());
        // The bucket's value is the index into groups, so the enumerators must number 0 to 3 in
        // the order the sections are shown; at() throws for a value beyond that. Appending keeps
        // the chat's own order within a section.
        groups.at(size_t(bucket(date, now, m_zone))).append(conversation);
    }
    // May be null when no conversation is open; then no row is selected. Otherwise the row is
    // found by id, not by pointer.
    const AIConversation *open = m_chat.conversation();
    const QString allNotes = L10n::text("mac.askAI.allNotes", "All notes");
    QList<QVariantMap> rows;
    rows.reserve(filtered.size());
    for (size_t group = 0; group < groups.size(); ++group) {
        const QString section = title(Bucket(group));
        for (AIConversation *conversation : groups.at(group)) {
            const bool starred = conversation->isStarred();
            rows.append({
                {QStringLiteral("key"), conversation->id().toString(QUuid::WithoutBraces)},
                {QStringLiteral("conversation"), QVariant::fromValue<QObject *>(conversation)},
                {QStringLiteral("title"), ShownText::title(conversation->title())},
                {QStringLiteral("subtitle"), ShownText::title(conversation->noteTitle().value_or(allNotes))},
                {QStringLiteral("symbol"),
                 conversation->noteId() ? QStringLiteral("doc.text") : QStringLiteral("square.stack")},
                {QStringLiteral("starred"), starred},
                {QStringLiteral("selected"), open && open->id() == conversation->id()},
                {QStringLiteral("section"), section},
                {QStringLiteral("favoriteText"),
                 starred ? L10n::text("mac.askAI.favorite.remove", "Remove from favorites")
                         : L10n::text("mac.askAI.favorite.add", "Add to favorites")},
            });
        }
    }
    setRows(rows);
    // Stays empty while there are rows. It is compared with the old text below, so the signal goes
    // out only on a real change.
    QString empty;
    if (rows.isEmpty()) {
        empty = m_chat.search().isEmpty()
                    ? L10n::text("mac.askAI.history.empty", "Your conversations will appear here.")
                    : L10n::text("mac.askAI.history.noMatches", "No matching conversations");
    }
    if (empty != m_emptyText) {
        m_emptyText = empty;
        Q_EMIT emptyTextChanged();
    }
}
