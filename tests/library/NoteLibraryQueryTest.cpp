/*
 * Checks the fetch descriptors that NoteLibraryQuery builds by running them against a real store
 * file and comparing the titles that come back, in order. SetUp writes kNotes through a
 * short-lived writer context and saves them, then titles() fetches through the separate m_reader
 * context. A single table of cases covers filtering, searching, sorting and paging, so a change to
 * kNotes shifts the expected lists of many cases at once.
 */
#include "library/NoteLibraryQuery.h"
#include "LibraryStoreFixture.h"

#include <QStringList>

namespace {

// Times are second offsets handed to at(). An empty optional leaves the note's value unset, which
// matters for `trashed`: unset and false must both count as being in the library.
struct FixtureNote {
    const char *title;
    std::optional<qint64> lastEdited;
    qint64 timestamp;
    std::optional<bool> trashed;
    bool pinned;
    std::optional<const char *> tag;
    const char *body;
};

// Listed in the library's expected order: newest edit first, equal edits by
// newest timestamp, a note never edited last.
const FixtureNote kNotes[] = {
    {"Quarterly Planning", 100, 10, std::nullopt, true, "Work", ""},
    {"Grocery list", 90, 30, std::nullopt, false, std::nullopt, ""},
    {"Café meeting notes", 90, 20, false, false, "work", ""},
    {"Old résumé", 80, 5, true, true, "Work", ""},
    {"Trip ideas", 70, 40, true, false, std::nullopt, ""},
    {"Standup", 60, 50, std::nullopt, true, std::nullopt, "met at the cafe"},
    {"Book club", 50, 60, false, false, "Personal", ""},
    {"CAFE expenses", 40, 70, std::nullopt, false, "Work", ""},
    {"Untitled", std::nullopt, 80, std::nullopt, false, std::nullopt, ""},
};

class NoteLibraryQueryTest : public LibraryStoreTest {
protected:
    void SetUp() override {
        StoreContext writer(openAccount());
        for (const auto &n : kNotes) {
            Note *note = newNote(QString::fromUtf8(n.title), n.timestamp);
            // An unset edit time has to stay unset rather than become at(0), since the sort puts
            // never edited notes last. Both branches are spelled as optionals to give the
            // conditional one type.
            note->setLastEdited(n.lastEdited ? std::optional<QDateTime>(at(*n.lastEdited)) : std::nullopt);
            note->setIsTrashed(n.trashed);
            note->setIsPinned(n.pinned);
            note->setTagName(n.tag ? std::optional<QString>(QString::fromUtf8(*n.tag)) : std::nullopt);
            note->setText(QString::fromUtf8(n.body));
            writer.insert(note);
        }
        // The test body fetches through another context, so the notes have to be saved before
        // SetUp returns.
        writer.save();
    }

    // Titles keep the order of the fetch, so comparing the lists checks the sorting as well as the
    // filtering. An empty `limit` asks for all rows from `offset` on.
    QStringList titles(const NoteLibraryQuery &query, std::optional<qint64> limit, qint64 offset) {
        QStringList result;
        for (const Note *note : m_reader.fetch<Note>(query.fetchDescriptor(limit, offset))) {
            result.append(note->title());
        }
        return result;
    }

    // Opened while the fixture is constructed, which is before SetUp inserts anything; its fetches
    // run later, in the test body.
    StoreContext m_reader{openAccount()};
};

// With no arguments it describes the plain library list: no search, no pinned or tag filter, trash
// left out.
NoteLibraryQuery query(QString search = {}, bool pinnedOnly = false, std::optional<QString> tag = {},
                       bool trashed = false) {
    NoteLibraryQuery q;
    q.search = std::move(search);
    q.pinnedOnly = pinnedOnly;
    q.tag = std::move(tag);
    q.trashed = trashed;
    return q;
}

} // namespace

TEST_F(NoteLibraryQueryTest, ListsFilterSortAndPage) {
    const QString work = QStringLiteral("Work");
    // The seven notes of kNotes whose `trashed` is unset or false. "Grocery list" and "Café
    // meeting notes" were both edited at 90, so their timestamps 30 and 20 decide the order.
    const QStringList library{QStringLiteral("Quarterly Planning"),
                              QStringLiteral("Grocery list"),
                              QStringLiteral("Café meeting notes"),
                              QStringLiteral("Standup"),
                              QStringLiteral("Book club"),
                              QStringLiteral("CAFE expenses"),
                              QStringLiteral("Untitled")};
    const QStringList trash{QStringLiteral("Old résumé"), QStringLiteral("Trip ideas")};
    // Both media flags are set together, yet the case below expects the full library: the
    // descriptor does not apply them.
    NoteLibraryQuery mediaOnly = query();
    mediaOnly.audioOnly = true;
    mediaOnly.textOnly = true;

    // Paging counts rows after filtering and sorting. Limit 3 with offset 2 skips "Quarterly
    // Planning" and "Grocery list" and gives "Café meeting notes", "Standup" and "Book club";
    // offset 20 lies past the seven rows and gives an empty list, not a failure.
    const struct {
        const char *name;
        NoteLibraryQuery query;
        std::optional<qint64> limit;
        qint64 offset;
        QStringList expected;
    } cases[] = {
        {"library: trashed absent or false", query(), std::nullopt, 0, library},
        {"trash: trashed true only", query({}, false, {}, true), std::nullopt, 0, trash},
        {"trash ignores pinned and tag", query({}, true, QStringLiteral("Personal"), true), std::nullopt, 0,
         trash},
        {"pinned only",
         query({}, true),
         std::nullopt,
         0,
         {QStringLiteral("Quarterly Planning"), QStringLiteral("Standup")}},
        {"exact tag leaves out other case and no tag",
         query({}, false, work),
         std::nullopt,
         0,
         {QStringLiteral("Quarterly Planning"), QStringLiteral("CAFE expenses")}},
        {"search ignores case and accents, not the body",
         query(QStringLiteral("cafe")),
         std::nullopt,
         0,
         {QStringLiteral("Café meeting notes"), QStringLiteral("CAFE expenses")}},
        {"search with tag",
         query(QStringLiteral("CAFÉ"), false, work),
         std::nullopt,
         0,
         {QStringLiteral("CAFE expenses")}},
        {"search with pinned",
         query(QStringLiteral("plan"), true),
         std::nullopt,
         0,
         {QStringLiteral("Quarterly Planning")}},
        {"library search misses trashed notes", query(QStringLiteral("resume")), std::nullopt, 0, {}},
        {"trash search",
         query(QStringLiteral("RESUME"), false, {}, true),
         std::nullopt,
         0,
         {QStringLiteral("Old résumé")}},
        {"search text taken literally", query(QStringLiteral("%")), std::nullopt, 0, {}},
        {"media filters are left to the caller", mediaOnly, std::nullopt, 0, library},
        {"first page", query(), 3, 0, library.mid(0, 3)},
        {"page with offset", query(), 3, 2, library.mid(2, 3)},
        {"limit above the count", query(), 30, 0, library},
        {"offset past the end", query(), 30, 20, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(titles(c.query, c.limit, c.offset), c.expected) << c.name;
    }
}
