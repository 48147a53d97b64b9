/*
 * Gives each section of the note screen its stored raw value, localized title and symbol name
 * through plain switches. fromRawValue() reverses rawValue() by searching all(), so a section left
 * out of all() could be stored but not found again.
 */
#include "note/NoteDetailTab.h"

#include "services/L10n.h"

QString NoteDetailTab::rawValue(Value tab) {
    switch (tab) {
    case note:
        return QStringLiteral("Note");
    case summary:
        return QStringLiteral("Summary");
    case transcript:
        return QStringLiteral("Transcript");
    case crafts:
        return QStringLiteral("Crafts");
    case tasks:
        return QStringLiteral("Tasks");
    case attachments:
        return QStringLiteral("Attachments");
    }
    // Reached only by a number outside the enum. The switches have no default, which lets a
    // compiler warn about a section without a case.
    return {};
}

std::optional<NoteDetailTab::Value> NoteDetailTab::fromRawValue(const QString &raw) {
    for (Value tab : all()) {
        // Letter case counts: "Summary" finds its section, "summary" finds none.
        if (rawValue(tab) == raw) {
            return tab;
        }
    }
    return std::nullopt;
}

QString NoteDetailTab::title(Value tab) {
    switch (tab) {
    case note:
        return L10n::text(QStringLiteral("noteDetails.tabs.note"));
    case summary:
        return L10n::text(QStringLiteral("noteDetails.tabs.summary"));
    case transcript:
        return L10n::text(QStringLiteral("noteDetails.tabs.transcript"));
    case crafts:
        return L10n::text(QStringLiteral("noteDetails.tabs.crafts"));
    case tasks:
        return L10n::text(QStringLiteral("noteDetails.tabs.tasks"));
    case attachments:
        return L10n::text(QStringLiteral("noteDetails.tabs.attachments"));
    }
    return {};
}

QString NoteDetailTab::symbol(Value tab) {
    switch (tab) {
    case note:
        return QStringLiteral("pencil.line");
    case summary:
        return QStringLiteral("sparkles");
    case transcript:
        return QStringLiteral("quote.bubble");
    case crafts:
        return QStringLiteral("wand.and.stars");
    case tasks:
        return QStringLiteral("checkmark.square");
    case attachments:
        return QStringLiteral("paperclip");
    }
    return {};
}

// This list sets the order and is separate from the enum, so a new section has to be added here as
// well.
QList<NoteDetailTab::Value> NoteDetailTab::all() {
    return {note, summary, transcript, crafts, tasks, attachments};
}
