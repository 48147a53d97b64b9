/*
 * Builds a note's menu as a list of entries and converts it to variants for the view. form picks
 * one of three menus from the note and the window state, and entries fills in the chosen one.
 * Entries name their action as text and run nothing themselves. Busy and regenerating states
 * disable entries rather than remove them, so the layout holds still while work runs.
 */
#include "main_window/NoteMenu.h"

#include "library/Note.h"
#include "services/L10n.h"

namespace {
using Entry = NoteMenu::Entry;

Entry item(const char *action, QString text, const char *symbol, bool enabled = true, bool destructive = false) {
    Entry entry;
    entry.action = QString::fromLatin1(action);
    entry.text = std::move(text);
    entry.symbol = QString::fromLatin1(symbol);
    entry.enabled = enabled;
    entry.destructive = destructive;
    return entry;
}

Entry separator() {
    Entry entry;
    entry.kind = Entry::Kind::separator;
    return entry;
}

QString shared(const char *key) {
    return L10n::text(QString::fromLatin1(key));
}
} // namespace

QVariantMap NoteMenu::Entry::toVariant() const {
    // Indexed by the enum's value, so the order must match Entry::Kind: action 0, separator 1,
    // submenu 2.
    static const char *const kinds[] = {"action", "separator", "submenu"};
    return {{QStringLiteral("kind"), QString::fromLatin1(kinds[int(kind)])},
            {QStringLiteral("action"), action},
            {QStringLiteral("text"), text},
            {QStringLiteral("symbol"), symbol},
            {QStringLiteral("enabled"), enabled},
            {QStringLiteral("destructive"), destructive},
            {QStringLiteral("tagID"), tagID},
            {QStringLiteral("items"), NoteMenu::toVariant(items)}};
}

// Calls itself through Entry::toVariant for nested items; an entry without items gives an empty
// list, which ends the recursion.
QVariantList NoteMenu::toVariant(const QList<Entry> &entries) {
    QVariantList list;
    list.reserve(entries.size());
    for (const Entry &entry : entries) {
        list.append(entry.toVariant());
    }
    return list;
}

// Trash is tested before the lock, so a note that is both trashed and locked gets the trash menu.
// Unset flags count as false.
NoteMenu::Form NoteMenu::form(const Note &note, const State &state) {
    if (note.isTrashed().value_or(false)) {
        return Form::trashed;
    }
    // With no unlocked note the optional is empty and differs from every ID, so a locked note
    // stays locked.
    if (note.isLocked().value_or(false) && state.unlockedNoteID != note.id()) {
        return Form::locked;
    }
    return Form::full;
}

QList<NoteMenu::Entry> NoteMenu::entries(const Note &note, const State &state) {
    const bool idle = !state.busy;
    switch (form(note, state)) {
    case Form::trashed:
        return {item("restore", L10n::text("mac.common.restore", "Restore"), "arrow.uturn.backward", idle),
                separator(),
                item("deletePermanently", L10n::text("mac.trash.deletePermanentlyEllipsis", "Delete Permanently…"),
                     "trash", idle, true)};
    case Form::locked:
        // Unlocking stays enabled even while the window is busy.
        return {item("unlock", L10n::text("mac.home.menu.unlockNote", "Unlock note"), "lock")};
    case Form::full:
        break;
    }

    QList<Entry> entries;
    if (note.needsAudioUpload()) {
        entries.append(item("retryUpload", L10n::text("mac.home.menu.retryAudioUpload", "Retry audio upload"),
                            "arrow.clockwise", idle));
    }
    const bool pinned = note.isPinned();
    entries.append(item("togglePinned", shared(pinned ? "noteDetails.menu.unpin" : "noteDetails.menu.pin"),
                        pinned ? "star.slash" : "star", idle));
    // A locked note gets this far when it is unlocked for viewing; its lock flag is still set, so
    // the entry offers to remove the lock.
    const bool locked = note.isLocked().value_or(false);
    entries.append(item("toggleLock", shared(locked ? "noteDetails.menu.unlock" : "noteDetails.menu.lock"),
                        locked ? "lock.open" : "lock", idle));
    entries.append(separator());
    // Both regeneration entries depend on a running regeneration, not on the busy flag.
    entries.append(item("regenerateTitle", shared("noteDetails.menu.regenerateTitle"), "text.cursor",
                        !state.regenerating));
    entries.append(item("regenerateSummary", shared("noteDetails.menu.regenerateSummary"), "text.quote",
                        !state.regenerating));
    entries.append(item("aiCrafts", shared("noteDetails.bottomToolbar.aiCrafts"), "wand.and.stars"));
    // With tags off or none defined, the submenu is left out together with its separator, so two
    // separators never meet.
    if (state.tagsEnabled && !state.tags.isEmpty()) {
        entries.append(separator());
        Entry tags = item("tagMenu", L10n::text("mac.home.menu.tag", "Tag"), "tag", idle);
        tags.kind = Entry::Kind::submenu;
        // Clearing the tag is an action of its own and leaves tagID at 0, so the click is told
        // apart by the action name.
        Entry none;
        none.action = QStringLiteral("tagNone");
        none.text = L10n::text("mac.home.menu.tagNone", "None");
        tags.items.append(none);
        for (const TagItem &tag : state.tags) {
            Entry one;
            one.action = QStringLiteral("tag");
            one.text = tag.name;
            one.tagID = tag.id;
            tags.items.append(one);
        }
        entries.append(tags);
    }
    entries.append(separator());
    entries.append(item("copyText", shared("noteDetails.menu.copyText"), "doc.on.doc"));
    entries.append(item("share", shared("common.share"), "square.and.arrow.up"));
    entries.append(separator());
    // Flagged as destructive, like the permanent deletion in the trash menu.
    entries.append(item("moveToTrash", shared("noteDetails.menu.moveToTrash"), "trash", idle, true));
    return entries;
}
