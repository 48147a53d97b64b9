/*
 * Checks the plain logic behind the tasks list: filters, search, order, groups, the week strip and
 * the empty states, with no server or window involved. Tasks are built by small helpers at fixed
 * Berlin times in 2026, and the current time is passed in as an argument, so results don't depend
 * on the day of the run. Tests set the view's public fields, hand it a task list and a search
 * text, and compare titles, keys or texts.
 */
#include "tasks/TasksView.h"
#include "tasks/LocalizedSearch.h"

#include <gtest/gtest.h>

namespace {

using View = TasksView;
using DateFilter = TaskDateFilter;
using StatusFilter = TaskStatusFilter;

// The calendars and kNow below are built from this zone during static initialisation, which
// follows the order within a file, so it has to stay above them.
const QTimeZone kBerlin("Europe/Berlin");
const TaskCalendar kGerman(kBerlin, QLocale(QLocale::German, QLocale::Germany));         // weeks start Monday
const TaskCalendar kAmerican(kBerlin, QLocale(QLocale::English, QLocale::UnitedStates)); // Sunday

QDateTime at(int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), kBerlin);
}

// Monday 16 March 2026, 10:00.
const QDateTime kNow = at(3, 16, 10);

// Creation time is the same for all tasks unless given, and ids are random, so tasks that tie on
// everything else come out in an order that changes from run to run.
View::Task task(const QString &title, std::optional<QDateTime> reminder,
                std::optional<bool> completed = false, QDateTime created = at(1, 1, 0)) {
    View::Task t;
    t.id = QUuid::createUuid();
    t.title = title;
    t.timestamp = created;
    t.reminderTime = reminder;
    t.isCompleted = completed;
    t.noteTitle = QStringLiteral("Weekly sync");
    return t;
}

QStringList titles(const QList<View::Task> &tasks) {
    QStringList out;
    for (const auto &t : tasks) {
        out << t.title;
    }
    return out;
}

// A spread of tasks around kNow.
QList<View::Task> library() {
    // The tasks sit on the edges of the filters: 22 March 23:59 is the last minute of the seven
    // days from the 16th, and 23 March 00:00 is the first moment after them. "nil status" has no
    // completed flag and counts as open.
    return {
        task("earlier today", at(3, 16, 8)),
        task("later today", at(3, 16, 18)),
        task("next sunday late", at(3, 22, 23, 59)),
        task("next monday", at(3, 23, 0)),
        task("no date", std::nullopt),
        task("nil status", at(3, 17, 9), std::nullopt),
        task("done past", at(3, 10, 9), true),
        task("done no date", std::nullopt, true),
    };
}

TEST(TasksView, DateAndStatusFilters) {
    // Overdue goes by the moment, so 08:00 is overdue at 10:00 and yet belongs to Today as well.
    // "done past" never counts as overdue, even with status All, because it is completed.
    struct Case {
        DateFilter::Value date;
        StatusFilter::Value status;
        QStringList expected; // in reminder order
    } cases[] = {
        {DateFilter::All,
         StatusFilter::Open,
         {"earlier today", "later today", "nil status", "next sunday late", "next monday", "no date"}},
        {DateFilter::Today, StatusFilter::Open, {"earlier today", "later today"}},
        {DateFilter::NextSevenDays,
         StatusFilter::Open,
         {"earlier today", "later today", "nil status", "next sunday late"}},
        {DateFilter::Overdue, StatusFilter::All, {"earlier today"}},
        {DateFilter::Overdue, StatusFilter::Completed, {}},
        {DateFilter::NoDate, StatusFilter::All, {"done no date", "no date"}},
        {DateFilter::All, StatusFilter::Completed, {"done past", "done no date"}},
    };
    for (const Case &c : cases) {
        View view(kNow, kGerman);
        view.dateFilter = c.date;
        view.status = c.status;
        QStringList got = titles(view.filteredTasks(library(), {}, kNow));
        if (c.date == DateFilter::NoDate) {
            got.sort(); // equal (absent) reminders order by id
        }
        EXPECT_EQ(got, c.expected) << DateFilter::rawValue(c.date).toStdString() << " / "
                                   << StatusFilter::rawValue(c.status).toStdString();
    }
}

TEST(TasksView, CustomRangeCoversWholeDays) {
    View view(kNow, kGerman);
    view.dateFilter = DateFilter::Custom;
    // The times of day are chosen to mislead: taken literally, 18:00 to 09:00 would drop 10 March
    // 00:00 and 12 March 23:59, both of which must pass.
    view.rangeStart = at(3, 10, 18);
    view.rangeEnd = at(3, 12, 9);
    struct Case {
        QDateTime reminder;
        bool passes;
    } cases[] = {
        {at(3, 9, 23, 59), false},
        {at(3, 10, 0), true},
        {at(3, 12, 23, 59), true},
        {at(3, 13, 0), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(view.matchesFilters(task("t", c.reminder), {}, kNow), c.passes)
            << c.reminder.toString(Qt::ISODate).toStdString();
    }

    // Moving "From" past "To" drags "To" along; moving it earlier leaves "To".
    view.setRangeStart(at(3, 14, 8));
    EXPECT_EQ(view.rangeEnd, at(3, 14, 8));
    // The start is earlier than the end now, so the end stays on the 14th, where the previous move
    // had taken it.
    view.setRangeStart(at(3, 1, 8));
    EXPECT_EQ(view.rangeEnd, at(3, 14, 8));
}

TEST(TasksView, NextSevenDaysAcrossTheClockChange) {
    // Monday 23 March: the 29th has 23 hours; the range still ends at 00:00 on the 30th.
    const QDateTime now = at(3, 23, 12);
    View view(now, kGerman);
    view.dateFilter = DateFilter::NextSevenDays;
    EXPECT_TRUE(view.matchesFilters(task("t", at(3, 29, 23, 30)), {}, now));
    EXPECT_FALSE(view.matchesFilters(task("t", at(3, 30, 0)), {}, now));
}

TEST(TasksView, SearchIgnoresCaseAndAccentsAndReadsTheNoteTitle) {
    // The title has an accent and the description a capital SS, so "cafe" and "straße" match only
    // if accents and ß are folded. " cafe" fails because the search text isn't trimmed.
    View::Task t = task("Café order", at(3, 20, 9));
    t.taskDescription = "Ask about STRASSE delivery";
    struct Case {
        QString search;
        bool matches;
    } cases[] = {
        {"", true},       {"cafe", true}, {"CAFÉ", true}, {"straße", true}, {"weekly SYNC", true},
        {" cafe", false}, {"tea", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(View::matchesSearch(t, c.search), c.matches) << c.search.toStdString();
    }
    // Without a note title there is nothing left that contains "sync", and an absent title must
    // simply not match.
    t.noteTitle.reset();
    EXPECT_FALSE(View::matchesSearch(t, "sync"));
}

TEST(TasksView, OrderAndGroups) {
    View view(kNow, kGerman);
    view.status = StatusFilter::All;
    const auto groups = view.groups(library(), {}, kNow);
    QStringList keys;
    for (const auto &g : groups) {
        keys << g.key;
    }
    // "done past" has a past reminder but is grouped under Completed: completion is decided before
    // the date.
    EXPECT_EQ(keys, (QStringList{"Overdue", "Today", "Upcoming", "No Date", "Completed"}));
    EXPECT_EQ(titles(groups[0].tasks), QStringList{"earlier today"});
    EXPECT_TRUE(groups[0].overdue);
    EXPECT_EQ(titles(groups[1].tasks), QStringList{"later today"});
    EXPECT_EQ(titles(groups[2].tasks), (QStringList{"nil status", "next sunday late", "next monday"}));
    // Within a group a task without a reminder comes after those that have one.
    EXPECT_EQ(titles(groups[4].tasks), (QStringList{"done past", "done no date"}));

    // A group without tasks has no header at all.
    view.status = StatusFilter::Open;
    view.dateFilter = DateFilter::Today;
    // The two are Overdue and Today, since both of today's open tasks pass the Today filter but
    // 08:00 is already past.
    EXPECT_EQ(view.groups(library(), {}, kNow).size(), 2);

    // Newest first: equal creation times fall back to reminder, then id text.
    view.newestFirst = true;
    const QDateTime same = at(2, 1, 9);
    View::Task a = task("a", at(3, 20, 9), false, same);
    View::Task b = task("b", at(3, 19, 9), false, same);
    View::Task c = task("c", at(3, 18, 9), false, at(2, 2, 9));
    // c was created a day later and so comes first, although its reminder is the earliest of the
    // three. a and b tie on creation, so the reminder decides: the 19th before the 20th.
    EXPECT_TRUE(view.sortsBefore(c, b));
    EXPECT_TRUE(view.sortsBefore(b, a));
    // A copy that differs in its id alone, so the comparison has to reach the last tie-break.
    View::Task twin = a;
    twin.id = QUuid::createUuid();
    EXPECT_EQ(view.sortsBefore(a, twin), a.id.toString(QUuid::WithoutBraces).toUpper() <
                                             twin.id.toString(QUuid::WithoutBraces).toUpper());
    // A sort needs a strict order, in which no task comes before itself.
    EXPECT_FALSE(view.sortsBefore(a, a));
}

TEST(TasksView, WeekStripFollowsTheLocalesFirstWeekday) {
    // Wednesday 18 March.
    for (const auto &[calendar, firstDay] : {std::pair{kGerman, 16}, std::pair{kAmerican, 15}}) {
        // The 18th is a Wednesday, so its week starts on Monday the 16th in Germany and on Sunday
        // the 15th in the United States.
        View view(at(3, 18, 12), calendar);
        const auto days = view.weekDays();
        ASSERT_EQ(days.size(), 7);
        EXPECT_EQ(days.first(), at(3, firstDay, 0));
        EXPECT_EQ(days.last(), at(3, firstDay + 6, 0));
    }
    View view(kNow, kAmerican);
    EXPECT_EQ(view.weekTitle(), "March 2026");

    // Counts are open tasks of the day whatever the filters; none shows a dash.
    view.status = StatusFilter::Completed;
    const auto monday = view.dayCell(at(3, 16, 0), library(), kNow);
    // The 16th has tasks at 08:00 and 18:00. On the 17th the task without a status counts as open,
    // and on the 10th the one task is done, which gives the dash.
    EXPECT_EQ(monday.openCount, 2);
    EXPECT_EQ(monday.countText, "2 tasks");
    EXPECT_EQ(monday.weekdayName, "Mon");
    EXPECT_EQ(monday.dayNumber, "16");
    EXPECT_TRUE(monday.today);
    EXPECT_FALSE(monday.selected);
    EXPECT_EQ(monday.accessibilityLabel, "Monday, March 16, 2026, 2 open tasks");
    EXPECT_EQ(view.dayCell(at(3, 17, 0), library(), kNow).countText, "1 task");
    EXPECT_EQ(view.dayCell(at(3, 10, 0), library(), kNow).countText, "—");

    // A day cell selects that day alone; Today brings the strip back.
    view.moveWeek(-7);
    view.selectDay(at(3, 11, 0));
    EXPECT_EQ(view.dateFilter, DateFilter::Custom);
    EXPECT_TRUE(view.dayCell(at(3, 11, 0), library(), kNow).selected);
    EXPECT_FALSE(view.dayCell(at(3, 12, 0), library(), kNow).selected);
    // The strip was a week back and the 11th selected. Showing today moves both: the week starts
    // on Sunday the 15th again, and the 16th is selected.
    view.showToday(kNow);
    EXPECT_EQ(view.weekDays().first(), at(3, 15, 0));
    EXPECT_TRUE(view.dayCell(at(3, 16, 0), library(), kNow).selected);
}

TEST(TasksView, CountsEmptyStatesAndClearing) {
    // Eight tasks less the two completed ones; the one without a status is counted as open.
    EXPECT_EQ(View::headerSubtitle(library()), "6 open action items · A little clarity for your day.");
    // The list passed in decides the wording: no tasks at all is a fresh start, while existing
    // tasks mean that filters are hiding them.
    EXPECT_FALSE(View::emptyState({}).offersClearFilters);
    EXPECT_EQ(View::emptyState({}).title, "Your next step starts here");
    EXPECT_TRUE(View::emptyState(library()).offersClearFilters);

    View view(kNow, kGerman);
    view.status = StatusFilter::Completed;
    view.dateFilter = DateFilter::Overdue;
    view.newestFirst = true;
    QString search = "cafe";
    // The search text belongs to the caller, so it is cleared through the argument. The sort order
    // isn't a filter and survives.
    view.clearFilters(search);
    EXPECT_EQ(view.status, StatusFilter::Open);
    EXPECT_EQ(view.dateFilter, DateFilter::All);
    EXPECT_TRUE(search.isEmpty());
    EXPECT_TRUE(view.newestFirst);
}

} // namespace
