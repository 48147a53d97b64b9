// What a dashboard row says of a note: audio or text, its length, its
// preview line, its dates, and whether the dashboard masks it.

#include "home_dashboard/DashboardRowText.h"
#include "library/Note.h"
#include "library/NoteTask.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

namespace Text = DashboardRowText;

// Locale and zone are fixed here because the expected strings, such as "2:30 PM", would otherwise
// depend on the machine running the test.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QTimeZone utc = QTimeZone::utc();

// The defaults describe a text note. The two addresses are optional because a present but empty
// string means something different from no value: an empty server address still marks the note as
// audio.
struct Audio {
    double length = 0;
    std::optional<QString> serverUrl;
    std::optional<QString> localPath;
};

TEST(DashboardRowText, AudioAndDuration) {
    // The unit is chosen from the unrounded length and the number is rounded afterwards, so 59.6
    // is still below a minute and reads "60s". From a minute on, leftover seconds are dropped:
    // 3725 is 1 h 2 min 5 s and gives "1h 2m". Lengths that are zero, NaN or infinite yield no
    // text for an audio note, so the row stays blank instead of printing a wrong figure.
    const struct {
        const char *name;
        Audio audio;
        bool hasAudio;
        const char *duration;
    } cases[] = {
        {"text note", {}, false, "Text"},
        {"empty server address counts", {0, QString(), std::nullopt}, true, ""},
        {"local file of unknown length", {0, std::nullopt, QStringLiteral("/a.m4a")}, true, ""},
        {"seconds", {42.4, std::nullopt, std::nullopt}, true, "42s"},
        {"rounds to 60 but stays in seconds", {59.6, std::nullopt, std::nullopt}, true, "60s"},
        {"a minute", {60, std::nullopt, std::nullopt}, true, "1m"},
        {"seconds never shown from a minute on", {119, std::nullopt, std::nullopt}, true, "1m"},
        {"hours and minutes", {3725, std::nullopt, std::nullopt}, true, "1h 2m"},
        {"whole hour", {3600, std::nullopt, std::nullopt}, true, "1h"},
        {"not a number from the server", {std::nan(""), QStringLiteral("https://a"), std::nullopt}, true, ""},
        {"infinite length", {INFINITY, std::nullopt, std::nullopt}, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Note note;
        note.setAudioLength(c.audio.length);
        note.setServerAudioUrl(c.audio.serverUrl);
        note.setLocalAudioPath(c.audio.localPath);
        EXPECT_EQ(Text::noteHasAudio(note), c.hasAudio);
        EXPECT_EQ(Text::noteDurationText(note, english), c.duration);
    }
}

TEST(DashboardRowText, PreviewLine) {
    // The summary stands in only when the text is truly empty. A text of three blanks is still
    // chosen and then trimmed to nothing, so the summary beside it is ignored. Line breaks become
    // single blanks to keep the preview on one line.
    const struct {
        const char *text;
        const char *summary;
        const char *preview;
    } cases[] = {
        {"", "a\nb", "a b"},
        {"   ", "ignored summary", ""},
        {"  first\nsecond \n", "s", "first second"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        Note note;
        note.setText(QString::fromLatin1(c.text));
        note.setSummary(QString::fromLatin1(c.summary));
        EXPECT_EQ(Text::notePreviewText(note), c.preview) << c.text;
    }
}

TEST(DashboardRowText, DatesOfRowAndCard) {
    // Creation and last edit fall on different days, so each expected string shows which of the
    // two dates was used: the 16th for the activity row, the 14th for the card.
    Note note;
    note.setTimestamp(QDateTime(QDate(2026, 3, 14), QTime(9, 5), utc));
    note.setLastEdited(QDateTime(QDate(2026, 3, 16), QTime(14, 30), utc));
    EXPECT_EQ(Text::activityDateText(note, HomeDashboard::Day::today, utc, english), "2:30 PM");
    EXPECT_EQ(Text::activityDateText(note, HomeDashboard::Day::earlier, utc, english), "Mar 16");
    EXPECT_EQ(Text::activityDateText(note, HomeDashboard::Day::earlier, utc, QLocale(QLocale::German)),
              "16 März");
    // The card shows the creation date; a text note's duration is "Text".
    EXPECT_EQ(Text::starredMetaText(note, utc, english), "Mar 14 · Text");
    // Audio of unknown length: the date alone, no separator.
    note.setServerAudioUrl(QStringLiteral("https://a"));
    EXPECT_EQ(Text::starredMetaText(note, utc, english), "Mar 14");
}

TEST(DashboardRowText, LockRule) {
    const QUuid id = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    // Only an explicit true locks a note; a missing value counts as unlocked. The lock is lifted
    // for the one note whose id equals the unlocked id, so unlocking another note changes nothing.
    const struct {
        std::optional<bool> locked;
        std::optional<QUuid> unlocked;
        bool masked;
    } cases[] = {
        {std::nullopt, std::nullopt, false}, {false, std::nullopt, false}, {true, std::nullopt, true},
        {true, other, true},                 {true, id, false},
    };
    for (const auto &c : cases) {
        Note note;
        note.setId(id);
        note.setIsLocked(c.locked);
        NoteTask task;
        task.setNote(&note);
        // A task without a note has no lock to inherit, so it stays readable whatever id is
        // unlocked.
        NoteTask loose;
        EXPECT_EQ(Text::isLocked(note, c.unlocked), c.masked);
        EXPECT_EQ(Text::isTaskLocked(task, c.unlocked), c.masked);
        EXPECT_FALSE(Text::isTaskLocked(loose, c.unlocked));
    }
}

} // namespace
