// What a task row and its detail panel show, the repeat titles and the
// card look of rows and day cells.

#include "tasks/TaskHoverStyle.h"
#include "tasks/TaskRepeatTitle.h"
#include "tasks/TaskRowContent.h"

#include <gtest/gtest.h>

namespace {

const QTimeZone kBerlin("Europe/Berlin");
// Built from the zone above, which is initialised first because it is declared first in this same
// file. The fixed locale makes dates read like "Dec 17" on every machine.
const TaskCalendar kCalendar(kBerlin, QLocale(QLocale::English, QLocale::UnitedStates));

// A time in December 2026, when Berlin is one hour ahead of UTC.
QDateTime berlin(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), kBerlin);
}

// A task with a note and no repeat. Completion, description and reminder stay unset, so each test
// sets only what it is about.
TasksView::Task task(const QString &title) {
    TasksView::Task t;
    t.id = QUuid::createUuid();
    t.title = title;
    t.timestamp = berlin(1, 9);
    t.noteTitle = QStringLiteral("Planning");
    t.repeatRate = QStringLiteral("None");
    return t;
}

TEST(TaskRepeatTitle, TheFiveRatesInAnyCaseAndNothingElse) {
    // Case is ignored, but the whole text has to match: " daily" fails for its leading space. An
    // empty result says the rate isn't one of the five, not that there is no repeat, since "None"
    // has a title of its own.
    const struct {
        const char *rate;
        std::optional<QString> title;
    } cases[] = {
        {"daily", QStringLiteral("Daily")},
        {"DAILY", QStringLiteral("Daily")},
        {"dAiLy", QStringLiteral("Daily")},
        {"None", QStringLiteral("None")},
        {"weekly", QStringLiteral("Weekly")},
        {"Monthly", QStringLiteral("Monthly")},
        {"YEARLY", QStringLiteral("Yearly")},
        {" daily", std::nullopt},
        {"", std::nullopt},
        {"biweekly", std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(taskRepeatTitle(QString::fromLatin1(c.rate)), c.title) << c.rate;
    }
    EXPECT_EQ(capitalizedWords(QStringLiteral("weekly")), QStringLiteral("Weekly"));
    // The rest of each word is lowered too, so "OTHER" becomes "Other".
    EXPECT_EQ(capitalizedWords(QStringLiteral("every OTHER day")), QStringLiteral("Every Other Day"));
}

TEST(TaskRowContent, RowAndPanelTexts) {
    const QDateTime now = berlin(16, 12);
    const TasksView rules(now, kCalendar);

    // An open task (completion unknown), no reminder, no note, empty description.
    TasksView::Task open = task(QStringLiteral("Send 50% of the slides"));
    open.noteTitle.reset();
    TaskRowContent row = TaskRowContent::of(open, now, rules);
    EXPECT_FALSE(row.completed);
    EXPECT_EQ(row.checkboxSymbol, QStringLiteral("circle"));
    EXPECT_EQ(row.checkboxAccessibleName, QStringLiteral("Complete Send 50% of the slides"));
    EXPECT_EQ(row.statusLine, QStringLiteral("Open"));
    EXPECT_FALSE(row.hasReminder);
    EXPECT_EQ(row.reminderLine, QStringLiteral("No date"));
    EXPECT_FALSE(row.hasNote);
    // There is a text to show even without a note, so `hasNote` and not an empty title tells the
    // two cases apart.
    EXPECT_FALSE(row.noteTitle.isEmpty());
    EXPECT_TRUE(row.descriptionPlaceholder);
    EXPECT_EQ(row.description, QStringLiteral("No description added."));
    EXPECT_FALSE(row.showsRepeat);
    EXPECT_EQ(row.repeatLine, QStringLiteral("None"));

    // Completed, a one-space description, a weekly rate in lower case.
    TasksView::Task done = task(QStringLiteral("Book the room"));
    done.isCompleted = true;
    // Only an empty description gets the placeholder. A single space counts as text and is shown
    // as it is.
    done.taskDescription = QStringLiteral(" ");
    done.repeatRate = QStringLiteral("weekly");
    row = TaskRowContent::of(done, now, rules);
    EXPECT_EQ(row.checkboxSymbol, QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(row.checkboxAccessibleName, QStringLiteral("Mark incomplete"));
    EXPECT_EQ(row.statusLine, QStringLiteral("Completed"));
    EXPECT_FALSE(row.descriptionPlaceholder);
    EXPECT_EQ(row.description, QStringLiteral(" "));
    EXPECT_TRUE(row.showsRepeat);
    EXPECT_EQ(row.repeatTooltip, QStringLiteral("Weekly"));
    EXPECT_EQ(row.noteTitle, QStringLiteral("Planning"));

    // A rate outside the five: the stored text as tooltip, capitalised in the panel.
    TasksView::Task odd = task(QStringLiteral("Water the plants"));
    odd.repeatRate = QStringLiteral("biweekly");
    row = TaskRowContent::of(odd, now, rules);
    EXPECT_TRUE(row.showsRepeat);
    EXPECT_EQ(row.repeatTooltip, QStringLiteral("biweekly"));
    EXPECT_EQ(row.repeatLine, QStringLiteral("Biweekly"));
    // The check for "no repeat" ignores case as well.
    odd.repeatRate = QStringLiteral("NONE");
    EXPECT_FALSE(TaskRowContent::of(odd, now, rules).showsRepeat);
}

TEST(TaskRowContent, ReminderTextAndOverdueColour) {
    const QDateTime now = berlin(16, 12);
    const TasksView rules(now, kCalendar);
    const QLocale &locale = kCalendar.locale();
    // With `now` at noon on the 16th, a reminder on that day shows its time and one on another day
    // its date. It is overdue when it lies in the past and the task is open: 08:00 is, but not
    // once the task is done. Expected times come from the locale itself, because its short format
    // can differ between library versions.
    const struct {
        const char *name;
        QDateTime reminder;
        bool completed;
        QString text;
        bool overdue;
    } cases[] = {
        {"later today", berlin(16, 18, 30), false, locale.toString(QTime(18, 30), QLocale::ShortFormat),
         false},
        {"earlier today", berlin(16, 8), false, locale.toString(QTime(8, 0), QLocale::ShortFormat), true},
        {"earlier today, done", berlin(16, 8), true, locale.toString(QTime(8, 0), QLocale::ShortFormat),
         false},
        {"tomorrow", berlin(17, 9), false, QStringLiteral("Dec 17"), false},
        {"last week", berlin(9, 9), false, QStringLiteral("Dec 9"), true},
        // Just after midnight in Berlin is still the 16th there, though the 15th in UTC.
        {"Berlin midnight", berlin(16, 0, 30), false, locale.toString(QTime(0, 30), QLocale::ShortFormat),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TasksView::Task t = task(QStringLiteral("Call"));
        // Passed in UTC so that the code must convert back to the calendar's zone. Otherwise 00:30
        // on the 16th would be read as 23:30 on the 15th and show a date instead of a time.
        t.reminderTime = c.reminder.toUTC();
        t.isCompleted = c.completed;
        const TaskRowContent row = TaskRowContent::of(t, now.toUTC(), rules);
        EXPECT_TRUE(row.hasReminder);
        EXPECT_EQ(row.reminderText, c.text);
        EXPECT_EQ(row.reminderOverdue, c.overdue);
        EXPECT_TRUE(row.reminderTooltip.contains(QString::number(c.reminder.date().year())));
        // The panel's line names the date even for a reminder today, where the row shows just the
        // time.
        EXPECT_TRUE(row.reminderLine.startsWith(QStringLiteral("Dec ")));
    }
}

TEST(TaskHoverStyle, HighlightShadowAndScale) {
    // Selection decides the gradient even under the pointer, while hovering alone sets the
    // shadow's radius and offset. Either one raises the border from 0.065 to 0.22. Dark mode only
    // strengthens the shadow, from 0.035 to 0.12 at rest. Reduced motion drops the scaling and the
    // animation but keeps the hover colours and shadow.
    const struct {
        bool selected, hovering, dark, reduceMotion;
        double gradientStart, gradientEnd, border, shadow, radius, y, scale;
        int duration;
    } cases[] = {
        {false, false, false, false, 0, 0, 0.065, 0.035, 3, 1, 1.0, 180},
        {false, true, false, false, 0.075, 0.02, 0.22, 0.1, 12, 5, 1.004, 180},
        {true, false, false, false, 0.13, 0.055, 0.22, 0.035, 3, 1, 1.0, 180},
        {true, true, true, false, 0.13, 0.055, 0.22, 0.24, 12, 5, 1.004, 180},
        {false, false, true, false, 0, 0, 0.065, 0.12, 3, 1, 1.0, 180},
        {false, true, false, true, 0.075, 0.02, 0.22, 0.1, 12, 5, 1.0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << c.hovering << c.dark << c.reduceMotion);
        TaskHoverStyle style;
        style.setSelected(c.selected);
        style.setHovering(c.hovering);
        style.setDark(c.dark);
        style.setReduceMotion(c.reduceMotion);
        // Rounding alpha to steps of 1/255 can shift it by about 0.002. The tolerance allows for
        // that and still tells the values in the table apart.
        EXPECT_NEAR(style.gradientStart().alphaF(), c.gradientStart, 0.003);
        EXPECT_NEAR(style.gradientEnd().alphaF(), c.gradientEnd, 0.003);
        EXPECT_NEAR(style.borderColor().alphaF(), c.border, 0.003);
        EXPECT_NEAR(style.shadowColor().alphaF(), c.shadow, 0.003);
        EXPECT_EQ(style.shadowRadius(), c.radius);
        EXPECT_EQ(style.shadowOffsetY(), c.y);
        EXPECT_EQ(style.scale(), c.scale);
        EXPECT_EQ(style.animationDuration(), c.duration);
        // The base depends on dark mode alone; selection and hovering must leave it unchanged.
        EXPECT_EQ(style.baseColor(), c.dark ? QColor::fromRgbF(0.105f, 0.12f, 0.15f) : QColor(Qt::white));
    }
}

} // namespace
