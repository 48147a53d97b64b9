#pragma once

#include "ask_ai/AskAIRows.h"
#include "library/Note.h"

#include <QtQml/qqmlregistration.h>

#include <QPointer>
#include <QTimeZone>
#include <optional>

class Note;

// The note-context picker of a new chat: "All notes" and the given notes
// (newest first) while the search is blank, else the notes whose title
// contains it (ignoring case and accents). Keeps the highlighted row for the
// arrow keys and Return. Roles: key, note, isAll, title, symbol, trailing
// (the date, empty when selected), selected, highlighted, showsHeader (the
// "Recent notes" header above the first note row, only while the query is
// exactly empty).
class AskAIContextPickerModel : public AskAIRows {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Ask AI screen model")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int highlighted READ highlighted NOTIFY highlightedChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY countChanged)
public:
    explicit AskAIContextPickerModel(QTimeZone zone, QObject *parent = nullptr);

    // Starts a showing: the notes on offer, the current context (nullopt:
    // all notes), an empty query and the first row highlighted.
    void reset(const QList<Note *> &notes, std::optional<qint64> selectedID);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int highlighted() const { return m_highlighted; }
    bool isEmpty() const { return count() == 0; }

    Q_INVOKABLE void moveDown();
    Q_INVOKABLE void moveUp();
    Q_INVOKABLE void hover(int row);
    // Chooses a row (the highlighted one for Return); nothing outside the list.
    Q_INVOKABLE void choose(int row);
    Q_INVOKABLE void chooseHighlighted() { choose(m_highlighted); }

Q_SIGNALS:
    void queryChanged();
    void highlightedChanged();
    // `note` is null for "All notes".
    void chosen(Note *note);

private:
    void rebuild();
    void setHighlighted(int row);

    QTimeZone m_zone;
    QList<QPointer<Note>> m_notes;
    std::optional<qint64> m_selectedID;
    QString m_query;
    int m_highlighted = 0;
};
