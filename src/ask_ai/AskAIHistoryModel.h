#pragma once

#include "ask_ai/AskAIRows.h"

#include <QtQml/qqmlregistration.h>

#include <QDateTime>
#include <QTimeZone>

class AIConversation;
class Clock;
class AskAIViewModel;

// The history list of the Ask AI sidebar: the chat model's filtered
// conversations in its order, each with the section it falls in ("Today",
// "Yesterday", "Previous 7 days", "Earlier" by its last message, else its
// creation), whether it is the open one, and the texts of its row. Roles:
// key, conversation, title, subtitle, symbol, starred, selected, section,
// favoriteText. A ListView shows `section` as its section headers.
class AskAIHistoryModel : public AskAIRows {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Ask AI screen model")
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)
public:
    enum class Bucket { today, yesterday, previous7Days, earlier };

    AskAIHistoryModel(AskAIViewModel &chat, const Clock &clock, QTimeZone zone, QObject *parent = nullptr);

    // Reads the chat model's list again (its own changes call this).
    void reload();
    // What the list says when it has no row; empty while it has rows.
    QString emptyText() const;

    // The section of a conversation dated `date` at `now` in `zone`: today and
    // yesterday by calendar day, the previous seven days by instant.
    static Bucket bucket(const QDateTime &date, const QDateTime &now, const QTimeZone &zone);
    static QString title(Bucket bucket);

Q_SIGNALS:
    void emptyTextChanged();

private:
    AskAIViewModel &m_chat;
    const Clock &m_clock;
    QTimeZone m_zone;
    QString m_emptyText;
};
