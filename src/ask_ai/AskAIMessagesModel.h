#pragma once

#include "ask_ai/AskAIRows.h"

#include <QtQml/qqmlregistration.h>
#include "library/AICitationDTO.h"

#include <QHash>
#include <QTimeZone>
#include <QUuid>
#include <optional>

class AIMessage;
class Note;

// The rows of the Ask AI thread, one per message in the chat's order. Roles:
// key, message (the AIMessage), isAssistant, text, blocks (an answer laid out
// by AIResponseText), showsRetry, retryEnabled, sources and sourcesLabel
// (the cited notes as chips), copySymbol, copyTip, upSymbol, downSymbol.
// A change of one message (its status, its rating) updates that row only.
class AskAIMessagesModel : public AskAIRows {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Ask AI screen model")
public:
    struct State {
        QList<AIMessage *> messages;
        // The library's notes by server note id, as the citations name them.
        QHash<qint64, Note *> notes;
        std::optional<QUuid> copiedID;
        bool canAsk = false;
        bool compact = false;
        QString linkColor; // "#rrggbb" of the links in answers; the document's own when empty
    };

    AskAIMessagesModel(QTimeZone zone, QObject *parent = nullptr);

    void show(const State &state);

    // An answer's blocks are laid out when a row asks for them: only the
    // rows in view are made, and a long thread has hundreds of answers.
    QVariant data(const QModelIndex &index, int role) const override;

    // One chip per citation in list order: title, symbol, date (of a matched
    // note, else empty), noteId.
    static QVariantList sources(const QList<AICitationDTO> &citations, const QHash<qint64, Note *> &notes,
                                const QTimeZone &zone);
    // "waveform" for a note with a recording (a length, a local file or a
    // server address), otherwise "doc.text".
    static QString noteSymbol(const Note &note);
    // A note's date as the chips and the picker show it: abbreviated month and day.
    static QString shortDate(const QDateTime &date, const QTimeZone &zone);

private:
    QVariantMap row(AIMessage *message, const State &state);
    // The blocks with their links drawn in `color`. Only the renderer's own
    // link tags are touched: text from the answer is escaped and cannot form one.
    static QVariantList withLinkColor(QVariantList blocks, const QString &color);

    QTimeZone m_zone;
    int m_blocksRole = -1;
    bool m_compact = false;
    QString m_linkColor;
    // Laid-out answers by message, with the text and link colour they were
    // laid out with: a thread is shown again on every change of one message.
    struct LaidOut {
        QString text;
        QString linkColor;
        QVariantList blocks;
    };
    mutable QHash<QUuid, LaidOut> m_blocks;
};
