/*
 * Tests the plain functions that sort notes into day groups and pick, count and name due tasks.
 * They take the current time and the time zone as arguments, so each case sets its own moment and
 * needs no clock or models. The fixture builds notes and tasks with just the dates that matter.
 * Most of the expectations turn on calendar days in the given zone, which differ from spans of 24
 * hours around midnight and clock changes.
 */
#include "home/HomeDashboard.h"
#include "library/Note.h"
#include "library/NoteTask.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

using namespace HomeDashboard;

const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
const QTimeZone utc = QTimeZone::utc();

// Reads the text as a wall-clock time and then attaches the zone. Without an offset, fromString()
// yields the machine's local time, so only its date and time parts are used.
QDateTime at(const char *localText, const QTimeZone &zone = berlin) {
    return QDateTime(QDateTime::fromString(QString::fromLatin1(localText), Qt::ISODate).date(),
                     QDateTime::fromString(QString::fromLatin1(localText), Qt::ISODate).time(), zone);
}

class Dashboard : public ::testing::Test {
protected:
    // Skipping here keeps the test bodies from running with an invalid zone, where the day borders
    // would be meaningless.
    void SetUp() override {
        if (!berlin.isValid()) {
            GTEST_SKIP() << "the system has no time zone data for Europe/Berlin";
        }
    }
    // Leaving out `lastEdited` gives a note that was never edited, whose day then comes from its
    // timestamp.
    Note *note(const QDateTime &timestamp, std::optional<QDateTime> lastEdited = std::nullopt) {
        auto *n = new Note(&owner);
        n->setId(QUuid::createUuid());
        n->setTimestamp(timestamp);
        n->setLastEdited(lastEdited);
        return n;
    }
    NoteTask *task(std::optional<QDateTime> reminder, std::optional<bool> completed = std::nullopt) {
        auto *t = new NoteTask(&owner);
        t->setReminderTime(reminder);
        t->setIsCompleted(completed);
        return t;
    }
    // Parent of the notes and tasks made by the helpers; it deletes them with the fixture, so the
    // tests hold plain pointers.
    QObject owner;
};

} // namespace

TEST_F(Dashboard, GroupRecentNotesByCalendarDay) {
    const QDateTime now = at("2026-03-10T10:00:00");
    QList<Note *> editedToday;
    // The notes were created a month ago but edited within the last 25 seconds, so they belong to
    // today only if the edit date wins. The group stops at 10 of the 25, in the order given.
    for (int i = 0; i < 25; ++i) {
        editedToday.append(note(now.addMonths(-1), now.addSecs(-i)));
    }
    EXPECT_EQ(recentGroups(editedToday, now, berlin),
              (QList<RecentGroup>{{Day::today, editedToday.mid(0, 10)}}));

    Note *yesterday = note(at("2026-03-09T23:59:00"));
    // A date in the future has no group of its own and lands in "earlier". Within that group the
    // input order is kept, so it stands before lastWeek.
    Note *tomorrow = note(at("2026-03-11T09:00:00"));
    Note *lastWeek = note(at("2026-03-01T09:00:00"), at("2026-03-03T09:00:00"));
    // Edited at exactly 00:00, which already belongs to the new day.
    Note *today = note(at("2026-02-01T09:00:00"), at("2026-03-10T00:00:00"));
    EXPECT_EQ(recentGroups({tomorrow, yesterday, today, lastWeek}, now, berlin),
              (QList<RecentGroup>{{Day::today, {today}},
                                  {Day::yesterday, {yesterday}},
                                  {Day::earlier, {tomorrow, lastWeek}}}));
    // A day without notes is left out altogether, so callers get no empty group between today and
    // earlier.
    EXPECT_EQ(recentGroups({today, lastWeek}, now, berlin),
              (QList<RecentGroup>{{Day::today, {today}}, {Day::earlier, {lastWeek}}}));
    EXPECT_TRUE(recentGroups({}, now, berlin).isEmpty());
}

TEST_F(Dashboard, CountDaysInTheUsersTimeZoneAcrossMidnightAndDaylightSaving) {
    struct Case {
        const char *name;
        QDateTime now;
        QDateTime edited;
        QTimeZone calendar;
        Day day;
    };
    // Elapsed hours would give wrong answers here. In Berlin, 00:30 on 1 March is 23:30 UTC on 28
    // February, so the same pair of instants is one day apart in one zone and on the same day in
    // the other. Around the autumn change, 00:10 on the 25th to 23:30 on the 26th lasts 48 h 20
    // min yet is only yesterday. In spring, 23:50 on the 28th to 00:30 on the 30th lasts 23 h 40
    // min yet is two days back.
    const QList<Case> cases = {
        {"just after midnight in Berlin", at("2026-03-01T00:30:00"), at("2026-02-28T23:00:00"), berlin,
         Day::yesterday},
        {"same instants, still that day in UTC", at("2026-03-01T00:30:00"), at("2026-02-28T23:00:00"), utc,
         Day::today},
        {"after the 23-hour day", at("2026-03-30T00:30:00"), at("2026-03-29T00:10:00"), berlin,
         Day::yesterday},
        {"after the 25-hour day", at("2026-10-26T23:30:00"), at("2026-10-25T00:10:00"), berlin,
         Day::yesterday},
        {"two days back", at("2026-03-30T00:30:00"), at("2026-03-28T23:50:00"), berlin, Day::earlier},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Note *n = note(c.edited.addYears(-1), c.edited);
        const auto groups = recentGroups({n}, c.now, c.calendar);
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(groups[0].day, c.day);
    }
}

TEST_F(Dashboard, ListTasksDueSoonAndCountThoseDueToday) {
    const QDateTime now = at("2026-03-10T10:00:00");
    NoteTask *thisMorning = task(at("2026-03-10T08:00:00"));
    NoteTask *doneLate = task(at("2026-03-01T08:00:00"), true);
    NoteTask *openFlagFalse = task(at("2026-03-10T20:00:00"), false);
    NoteTask *noReminder = task(std::nullopt);
    // The window reaches to the end of the seventh day after today: with now on the 10th, 23:59:59
    // on the 17th is in and 00:00 on the 18th is out.
    NoteTask *eighthDay = task(at("2026-03-18T00:00:00"));
    NoteTask *justBefore = task(at("2026-03-17T23:59:59"));
    // The input is deliberately out of order, as the result must be sorted by reminder. A missing
    // completion flag counts as open, like false; completed tasks and those without a reminder
    // drop out.
    EXPECT_EQ(dueSoon({eighthDay, justBefore, noReminder, doneLate, openFlagFalse, thisMorning}, now, berlin),
              (QList<NoteTask *>{thisMorning, openFlagFalse, justBefore}));
    // Two are due on the 10th: the one at 08:00, although its time has passed, and the one at
    // 20:00.
    EXPECT_EQ(
        dueTodayCount({eighthDay, justBefore, noReminder, doneLate, openFlagFalse, thisMorning}, now, berlin),
        2);
    EXPECT_EQ(due(*thisMorning->reminderTime(), now, berlin), (Due{Due::Kind::overdue, {}}));

    QList<NoteTask *> same;
    for (int i = 0; i < 5; ++i) {
        same.append(task(at("2026-03-12T09:00:00")));
    }
    // The list is cut to three, and tasks with equal reminders keep their input order.
    EXPECT_EQ(dueSoon(same, now, berlin), same.mid(0, 3));
    EXPECT_TRUE(dueSoon({}, now, berlin).isEmpty());
    EXPECT_EQ(dueTodayCount({}, now, berlin), 0);
}

TEST_F(Dashboard, NameTheDueDayOfAReminder) {
    const QDateTime now = at("2026-03-10T10:00:00");
    // Overdue is decided by the instant and comes before the day: one second before now is overdue
    // although it is still today. From then on calendar days count, so 23:59 on the 11th is
    // tomorrow and a minute later is "later", the one kind here that carries its date, which the
    // title needs.
    const QList<QPair<QDateTime, Due>> cases = {
        {at("2026-03-10T09:59:59"), {Due::Kind::overdue, {}}},
        {at("2026-03-10T23:59:00"), {Due::Kind::today, {}}},
        {at("2026-03-11T23:59:00"), {Due::Kind::tomorrow, {}}},
        {at("2026-03-12T00:00:00"), {Due::Kind::later, at("2026-03-12T00:00:00")}},
    };
    for (const auto &[reminder, expected] : cases) {
        EXPECT_EQ(due(reminder, now, berlin), expected) << reminder.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(title(Due{Due::Kind::later, at("2026-03-12T00:00:00")}, berlin, QLocale(QLocale::English)),
              QStringLiteral("Thu, Mar 12"));
    EXPECT_EQ(title(Due{Due::Kind::overdue, {}}, berlin), QStringLiteral("Overdue"));
    EXPECT_EQ(title(Day::earlier), QStringLiteral("Earlier"));
}
