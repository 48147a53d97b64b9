// The note menu's form, entries, symbols and enabled states for each state
// of the note and the window model.

#include "main_window/NoteMenu.h"
#include "library/Note.h"
#include "services/L10n.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Entry = NoteMenu::Entry;
using State = NoteMenu::State;

// "action[symbol]" per entry, "-" for a separator, "!" before a disabled one,
// "tagMenu(...)" with the submenu's actions.
QString describe(const QList<Entry> &entries) {
    // Each entry becomes one word and the words are joined with spaces, so one string comparison
    // checks order, separators, symbols, enabled marks and submenu contents together.
    QStringList parts;
    for (const Entry &entry : entries) {
        if (entry.kind == Entry::Kind::separator) {
            parts.append(QStringLiteral("-"));
            continue;
        }
        // The mark goes in front of the action, so a disabled entry with a symbol reads
        // "!moveToTrash[trash]".
        QString part = (entry.enabled ? QString() : QStringLiteral("!")) + entry.action;
        // An entry without a symbol gets no brackets, so a lost symbol shows up as a difference in
        // the string.
        if (!entry.symbol.isEmpty()) {
            part += u'[' + entry.symbol + u']';
        }
        if (entry.kind == Entry::Kind::submenu) {
            QStringList items;
            for (const Entry &item : entry.items) {
                // Tag items share the action "tag", so their text is what tells them apart; the
                // item that clears the tag keeps its own action. Tags Work and Home give
                // "(tagNone,Work,Home)". An item's symbol and enabled state are not written.
                items.append(item.action == QLatin1String("tag") ? item.text : item.action);
            }
            part += u'(' + items.join(u',') + u')';
        }
        parts.append(part);
    }
    return parts.join(u' ');
}

// Each case adjusts a fresh note and a fresh state, then compares the form and the described
// entries. Trash wins over the lock, and a lock gives way when the state names this very note as
// the unlocked one.
TEST(NoteMenu, EntriesPerNoteState) {
    // The loop's notes share this id, because "locked and unlocked for viewing" has to name the
    // same note in its state, while "another note unlocked" uses a random id and must stay locked.
    const QUuid id = QUuid::createUuid();
    const QList<TagItem> tags{{1, QStringLiteral("Work"), {}, false, {}, {}}, {2, QStringLiteral("Home"), {}, false, {}, {}}};
    // The adjusters are std::function and not plain function pointers because some of the lambdas
    // capture `tags` or `id`.
    struct Case {
        const char *label;
        std::function<void(Note &)> note;
        std::function<void(State &)> state;
        NoteMenu::Form form;
        const char *entries;
    };
    using Form = NoteMenu::Form;
    // The tag menu needs both tags in the state and tagsEnabled, so two cases leave out one of
    // them each. Busy disables what changes the note but leaves regenerating, crafts, copying and
    // sharing enabled; regenerating disables just the two regenerate entries.
    const Case cases[] = {
        {"plain note", [](Note &) {}, [](State &) {}, Form::full,
         "togglePinned[star] toggleLock[lock] - regenerateTitle[text.cursor] regenerateSummary[text.quote] "
         "aiCrafts[wand.and.stars] - copyText[doc.on.doc] share[square.and.arrow.up] - moveToTrash[trash]"},
        {"starred with tags", [](Note &n) { n.setIsPinned(true); }, [&](State &s) { s.tags = tags; s.tagsEnabled = true; },
         Form::full,
         "togglePinned[star.slash] toggleLock[lock] - regenerateTitle[text.cursor] regenerateSummary[text.quote] "
         "aiCrafts[wand.and.stars] - tagMenu[tag](tagNone,Work,Home) - copyText[doc.on.doc] "
         "share[square.and.arrow.up] - moveToTrash[trash]"},
        {"tags switched off", [](Note &) {}, [&](State &s) { s.tags = tags; }, Form::full,
         "togglePinned[star] toggleLock[lock] - regenerateTitle[text.cursor] regenerateSummary[text.quote] "
         "aiCrafts[wand.and.stars] - copyText[doc.on.doc] share[square.and.arrow.up] - moveToTrash[trash]"},
        {"no tags yet", [](Note &) {}, [](State &s) { s.tagsEnabled = true; }, Form::full,
         "togglePinned[star] toggleLock[lock] - regenerateTitle[text.cursor] regenerateSummary[text.quote] "
         "aiCrafts[wand.and.stars] - copyText[doc.on.doc] share[square.and.arrow.up] - moveToTrash[trash]"},
        {"recording waits for its upload", [](Note &n) { n.setLocalAudioPath(QStringLiteral("/a.m4a")); },
         [](State &) {}, Form::full,
         "retryUpload[arrow.clockwise] togglePinned[star] toggleLock[lock] - regenerateTitle[text.cursor] "
         "regenerateSummary[text.quote] aiCrafts[wand.and.stars] - copyText[doc.on.doc] "
         "share[square.and.arrow.up] - moveToTrash[trash]"},
        {"busy: changes disabled, crafts, copy and share not",
         [](Note &n) { n.setIsUploadFailed(true); }, [&](State &s) { s.busy = true; s.tags = tags; s.tagsEnabled = true; },
         Form::full,
         "!retryUpload[arrow.clockwise] !togglePinned[star] !toggleLock[lock] - regenerateTitle[text.cursor] "
         "regenerateSummary[text.quote] aiCrafts[wand.and.stars] - !tagMenu[tag](tagNone,Work,Home) - "
         "copyText[doc.on.doc] share[square.and.arrow.up] - !moveToTrash[trash]"},
        {"regenerating this note", [](Note &) {}, [](State &s) { s.regenerating = true; }, Form::full,
         "togglePinned[star] toggleLock[lock] - !regenerateTitle[text.cursor] !regenerateSummary[text.quote] "
         "aiCrafts[wand.and.stars] - copyText[doc.on.doc] share[square.and.arrow.up] - moveToTrash[trash]"},
        {"locked", [](Note &n) { n.setIsLocked(true); }, [](State &) {}, Form::locked, "unlock[lock]"},
        {"locked, another note unlocked", [](Note &n) { n.setIsLocked(true); },
         [](State &s) { s.unlockedNoteID = QUuid::createUuid(); }, Form::locked, "unlock[lock]"},
        {"locked and unlocked for viewing", [](Note &n) { n.setIsLocked(true); },
         [&](State &s) { s.unlockedNoteID = id; }, Form::full,
         "togglePinned[star] toggleLock[lock.open] - regenerateTitle[text.cursor] regenerateSummary[text.quote] "
         "aiCrafts[wand.and.stars] - copyText[doc.on.doc] share[square.and.arrow.up] - moveToTrash[trash]"},
        {"trashed", [](Note &n) { n.setIsTrashed(true); }, [](State &) {}, Form::trashed,
         "restore[arrow.uturn.backward] - deletePermanently[trash]"},
        {"trashed and locked", [](Note &n) { n.setIsTrashed(true); n.setIsLocked(true); }, [](State &) {},
         Form::trashed, "restore[arrow.uturn.backward] - deletePermanently[trash]"},
        {"trashed while busy", [](Note &n) { n.setIsTrashed(true); }, [](State &s) { s.busy = true; },
         Form::trashed, "!restore[arrow.uturn.backward] - !deletePermanently[trash]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Note note;
        note.setId(id);
        note.setTitle(QStringLiteral("Standup"));
        note.setAudioLength(0);
        // The adjuster runs after the defaults, so a case can override them.
        c.note(note);
        State state;
        c.state(state);
        EXPECT_EQ(NoteMenu::form(note, state), c.form);
        // The expected strings hold nothing but ASCII, so reading them as Latin-1 loses nothing.
        EXPECT_EQ(describe(NoteMenu::entries(note, state)), QString::fromLatin1(c.entries));
    }
}

// Checks what describe() leaves out: the texts, the destructive flag and the tag ids. One note is
// moved through the trashed, locked and full forms, and its entries are built again after each
// change.
TEST(NoteMenu, TextsAndDestructiveItems) {
    Note note;
    note.setId(QUuid::createUuid());
    note.setAudioLength(0);
    note.setIsTrashed(true);
    const QList<Entry> trashed = NoteMenu::entries(note, {});
    EXPECT_EQ(trashed.at(0).text, "Restore");
    // Index 1 is the separator, so the permanent delete sits at index 2.
    EXPECT_EQ(trashed.at(2).text, QStringLiteral("Delete Permanently…"));
    EXPECT_TRUE(trashed.at(2).destructive);
    EXPECT_FALSE(trashed.at(0).destructive);

    // The trashed form wins over the locked one, so the trash mark has to go before the unlock
    // entry can show.
    note.setIsTrashed(false);
    note.setIsLocked(true);
    EXPECT_EQ(NoteMenu::entries(note, {}).at(0).text, "Unlock note");

    note.setIsLocked(false);
    // A failed upload puts the retry entry in front of the pin entry, which is why first() is the
    // retry below.
    note.setIsUploadFailed(true);
    State state;
    state.tagsEnabled = true;
    state.tags = {{5, QStringLiteral("Work"), {}, false, {}, {}}};
    const QList<Entry> full = NoteMenu::entries(note, state);
    EXPECT_EQ(full.first().text, "Retry audio upload");
    EXPECT_EQ(full.last().text, L10n::text(QStringLiteral("noteDetails.menu.moveToTrash")));
    EXPECT_TRUE(full.last().destructive);
    // The submenu is found by its action, since its index shifts with the entries shown before it.
    const auto tag = std::find_if(full.begin(), full.end(), [](const Entry &e) { return e.action == "tagMenu"; });
    // This has to be an ASSERT: the lines below dereference the iterator, which is not allowed for
    // end().
    ASSERT_NE(tag, full.end());
    EXPECT_EQ(tag->text, "Tag");
    EXPECT_EQ(tag->items.at(0).text, "None");
    // "None" takes index 0, so the first real tag is at index 1 and carries the id given in the
    // state.
    EXPECT_EQ(tag->items.at(1).tagID, 5);
    EXPECT_TRUE(tag->items.at(1).symbol.isEmpty());
}

} // namespace
