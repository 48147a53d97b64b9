#pragma once

#include "library/AICitationDTO.h"

#include <QAbstractListModel>
#include <QHash>
#include <QtQml/qqmlregistration.h>
#include <QTimeZone>
#include <QUuid>
#include <optional>

class AIMessage;
class Note;

// The rows of the Ask AI thread, one per message in the chat's order. Roles:
// key, message (the AIMessage), isAssistant, text, parts (an answer laid out
// by AIResponseText as its documents and code blocks), showsRetry,
// retryEnabled, sources and sourcesLabel (the cited notes as chips),
// copySymbol, copyTip, upSymbol, downSymbol.
// A change of one message (its status, its rating) updates that row only;
// a thread shown again with nothing changed announces nothing.
class AskAIMessagesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Ask AI screen model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    struct State {
        QList<AIMessage *> messages;
        // The library's notes by server note id, as the citations name them.
        QHash<qint64, Note *> notes;
        std::optional<QUuid> copiedID;
        bool canAsk = false;
        bool compact = false;
        QString linkColor;   // "#rrggbb" of the links in answers; the document's own when empty
        QString markerColor; // "#aarrggbb" of the list markers in answers; the document's own when empty
    };

    AskAIMessagesModel(QTimeZone zone, QObject *parent = nullptr);

    void show(const State &state);

    int rowCount(const QModelIndex &parent = {}) const override;
    // An answer's parts are laid out when a row asks for them: only the
    // rows in view are made, and a long thread has hundreds of answers.
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    // The value of `role` in `row`; invalid outside the list.
    Q_INVOKABLE QVariant value(int row, const QString &role) const;

    // One chip per citation in list order: title, symbol, date (of a matched
    // note, else empty), noteId.
    static QVariantList sources(const QList<AICitationDTO> &citations, const QHash<qint64, Note *> &notes,
                                const QTimeZone &zone);
    // "waveform" for a note with a recording (a length, a local file or a
    // server address), otherwise "doc.text".
    static QString noteSymbol(const Note &note);
    // A note's date as the chips and the picker show it: abbreviated month and day.
    static QString shortDate(const QDateTime &date, const QTimeZone &zone);

Q_SIGNALS:
    void countChanged();

private:
    // One row as shown, compared field by field: a thread shown again
    // announces only the rows whose fields differ.
    struct Row {
        QUuid id;
        AIMessage *message = nullptr;
        bool isAssistant = false;
        QString text;
        bool showsRetry = false;
        bool retryEnabled = false;
        QVariantList sources;
        QString sourcesLabel;
        QString copySymbol;
        QString copyTip;
        QString upSymbol;
        QString downSymbol;
        // The parts come from data(); new colours still change the row.
        QString linkColor;
        QString markerColor;
        bool operator==(const Row &) const = default;
    };
    // The texts every answer row shows, looked up once a showing.
    struct Texts {
        QString source;
        QString sources;
        QString copied;
        QString copy;
    };
    Row row(AIMessage *message, const State &state, const Texts &texts) const;
    void setRows(const QList<Row> &next);
    int indexOf(const QUuid &id, int from) const;
    QVariant field(const Row &row, int role) const;
    QVariantList parts(const Row &row) const;

    QTimeZone m_zone;
    QList<Row> m_rows;
    bool m_compact = false;
    QString m_linkColor;
    QString m_markerColor;
    // Laid-out answers by message, with the text, size and colours they were
    // laid out with: a thread is shown again on every change of one message.
    struct LaidOut {
        QString text;
        bool compact = false;
        QString linkColor;
        QString markerColor;
        QVariantList parts;
    };
    mutable QHash<QUuid, LaidOut> m_parts;
};
