/*
 * Builds the rows of a searchable note list from the notes and selection handed to reset, the
 * query and the highlighted index. A change to any of these ends in rebuild, which makes the whole
 * list anew and passes it to setRows. Selection and highlight are written into the rows
 * themselves, which is why moving the highlight rebuilds too. A pick leaves through the chosen
 * signal and changes no state here.
 */
#include "ask_ai/AskAIContextPickerModel.h"

#include "ask_ai/AskAIMessagesModel.h"
#include "library/Note.h"
#include "platform/core/ShownText.h"
#include "services/L10n.h"
#include "tasks/LocalizedSearch.h"

AskAIContextPickerModel::AskAIContextPickerModel(QTimeZone zone, QObject *parent)
    : AskAIRows({"note", "isAll", "title", "symbol", "trailing", "selected", "highlighted", "showsHeader"},
                parent),
      m_zone(std::move(zone)) {}

void AskAIContextPickerModel::reset(const QList<Note *> &notes, std::optional<qint64> selectedID) {
    m_notes.clear();
    for (Note *note : notes) {
        m_notes.append(note);
    }
    m_selectedID = selectedID;
    // Cleared directly and not through setQuery, which would rebuild once more before the rebuild
    // below.
    if (!m_query.isEmpty()) {
        m_query.clear();
        Q_EMIT queryChanged();
    }
    m_highlighted = 0;
    Q_EMIT highlightedChanged();
    rebuild();
}

void AskAIContextPickerModel::setQuery(const QString &query) {
    if (query == m_query) {
        return;
    }
    m_query = query;
    Q_EMIT queryChanged();
    m_highlighted = 0;
    Q_EMIT highlightedChanged();
    rebuild();
}

void AskAIContextPickerModel::setHighlighted(int row) {
    if (row != m_highlighted) {
        m_highlighted = row;
        Q_EMIT highlightedChanged();
        rebuild();
    }
}

// Stops at the last row: with three rows and row 2 highlighted, min(2, 3) is 2 again and
// setHighlighted does nothing.
void AskAIContextPickerModel::moveDown() {
    setHighlighted(std::min(count() - 1, m_highlighted + 1));
}

void AskAIContextPickerModel::moveUp() {
    setHighlighted(std::max(0, m_highlighted - 1));
}

void AskAIContextPickerModel::hover(int row) {
    if (row >= 0 && row < count()) {
        setHighlighted(row);
    }
}

// The range check also covers Return on an empty list, where highlighted 0 is not below count 0.
// The "All notes" row stores a null object, so the cast gives the null that the signal uses for
// it.
void AskAIContextPickerModel::choose(int row) {
    if (row < 0 || row >= count()) {
        return;
    }
    Q_EMIT chosen(qobject_cast<Note *>(rows().at(row).value(QStringLiteral("note")).value<QObject *>()));
}

void AskAIContextPickerModel::rebuild() {
    const QString trimmed = m_query.trimmed();
    QList<QVariantMap> rows;
    auto add = [&](Note *note) {
        // The index the row is about to get, counted after filtering: if only the fifth note
        // matches the query, it is position 0 and takes the highlight.
        const int position = int(rows.size());
        const bool highlighted = position == m_highlighted;
        bool selected = false;
        QVariantMap row;
        if (note) {
            // Ids are compared as decimal text, so a selected 42 matches the note whose server id
            // is "42".
            selected = m_selectedID && note->serverNoteId() == QString::number(*m_selectedID);
            row = {
                {QStringLiteral("key"), note->id().toString(QUuid::WithoutBraces)},
                {QStringLiteral("note"), QVariant::fromValue<QObject *>(note)},
                {QStringLiteral("isAll"), false},
                {QStringLiteral("title"), ShownText::title(note->title())},
                {QStringLiteral("symbol"), AskAIMessagesModel::noteSymbol(*note)},
                {QStringLiteral("trailing"),
                 selected ? QString() : AskAIMessagesModel::shortDate(note->timestamp(), m_zone)},
            };
        } else {
            selected = !m_selectedID;
            row = {
                {QStringLiteral("key"), QStringLiteral("all")},
                {QStringLiteral("note"), QVariant::fromValue<QObject *>(nullptr)},
                {QStringLiteral("isAll"), true},
                {QStringLiteral("title"), L10n::text("mac.askAI.allNotes", "All notes")},
                {QStringLiteral("symbol"), QStringLiteral("square.stack")},
                {QStringLiteral("trailing"), QString()},
            };
        }
        row.insert(QStringLiteral("selected"), selected);
        row.insert(QStringLiteral("highlighted"), highlighted);
        // Row 0 is "All notes" while the query is empty, so position 1 is the first note. A query
        // of spaces still lists everything, but without the header.
        row.insert(QStringLiteral("showsHeader"), position == 1 && m_query.isEmpty());
        rows.append(row);
    };
    if (trimmed.isEmpty()) {
        add(nullptr);
    }
    for (const QPointer<Note> &note : m_notes) {
        // The pointer is tested first because a note may have been deleted since reset; its
        // QPointer is then null and the note is left out.
        if (note && (trimmed.isEmpty() || LocalizedSearch::contains(note->title(), trimmed))) {
            add(note);
        }
    }
    setRows(rows);
}
