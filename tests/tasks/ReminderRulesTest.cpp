/*
 * Checks how task items become reminder plans: which items give none, which texts a plan shows,
 * when and how it fires, and which plans are kept when there are too many. Apart from the rate
 * lookup, the tests pass items through `plansOf`, which fixes the current time, the time zone and
 * the fallback texts, so results do not depend on the clock or zone of the machine. Triggers are
 * compared through the plan's signature, a joined string from which `componentPart` cuts out the
 * date fields.
 */
#include "tasks/TaskReminderRules.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using Rules = TaskReminderRules;

// Must stay above `kNow`, which uses it: constants in one file are initialised in the order they
// are defined.
const QTimeZone kBerlin("Europe/Berlin");
// Wednesday 14 January 2026, 10:00 in Berlin.
const QDateTime kNow(QDate(2026, 1, 14), QTime(10, 0), kBerlin);

QDateTime berlin(int y, int m, int d, int h, int min) {
    return QDateTime(QDate(y, m, d), QTime(h, min), kBerlin);
}

// Gives an item that is due, open and unlocked, so a test changes only what it is about. The id is
// random for each call, and the note id 7 is expected again at the end of the signature.
Rules::Item item(const QString &title, std::optional<QDateTime> reminder, const QString &rate = "None") {
    Rules::Item out;
    out.id = QUuid::createUuid();
    out.title = title;
    out.details = QStringLiteral("details");
    out.reminder = reminder;
    out.repeatRate = rate;
    out.noteID = 7;
    return out;
}

QList<Rules::Plan> plansOf(const QList<Rules::Item> &items) {
    return Rules::plans(items, kNow, kBerlin, QStringLiteral("Reminder"), QStringLiteral("Default body"));
}

// The signature's parts are separated by the character 0x1F, with the date fields third. A title
// or body holding that character would shift the parts.
QString componentPart(const Rules::Plan &plan) {
    return plan.signature().split(QChar(0x1F)).at(2);
}

TEST(ReminderRules, ItemsThatNeverRemindYieldNoPlan) {
    // An hour ahead is a valid reminder, so in each case the change alone is the reason that no
    // plan appears.
    const QDateTime later = kNow.addSecs(3600);
    struct Case {
        const char *name;
        std::function<void(Rules::Item &)> change;
    } cases[] = {
        {"no reminder",
         [](Rules::Item &i) {
             i.reminder.reset();
         }},
        {"completed",
         [](Rules::Item &i) {
             i.completed = true;
         }},
        {"trashed or without note",
         [](Rules::Item &i) {
             i.trashed = true;
         }},
        {"one-shot exactly now",
         [](Rules::Item &i) {
             // A one-shot must lie strictly after now. A repeating item at the same instant still
             // gets a plan, as the trigger test shows.
             i.reminder = kNow;
         }},
        {"past one-shot",
         [](Rules::Item &i) {
             i.reminder = kNow.addSecs(-60);
         }},
        {"past with an unknown rate",
         [](Rules::Item &i) {
             // A rate that is not recognised counts as no repetition, so a date in the past leaves
             // nothing to fire.
             i.reminder = kNow.addDays(-2);
             i.repeatRate = "Fortnightly";
         }},
    };
    for (const Case &c : cases) {
        Rules::Item entry = item("Call", later);
        c.change(entry);
        EXPECT_TRUE(plansOf({entry}).isEmpty()) << c.name;
    }
}

TEST(ReminderRules, TitleAndBodyTexts) {
    // Blank titles and bodies fall back to the default texts. A title with content keeps its
    // spaces, while a body is trimmed. A locked item hides both: its title becomes the default and
    // its body stays empty, without the default body.
    struct Case {
        QString title, details;
        bool locked;
        QString expectedTitle, expectedBody;
    } cases[] = {
        {"  Call Ana ", "\n  bring notes \n", false, "  Call Ana ", "bring notes"},
        {" \n\t ", "", false, "Reminder", "Default body"},
        {"Secret", "Secret details", true, "Reminder", ""},
        {"Pay", "   ", false, "Pay", "Default body"},
    };
    for (const Case &c : cases) {
        Rules::Item entry = item(c.title, kNow.addSecs(120));
        entry.details = c.details;
        entry.locked = c.locked;
        const auto plans = plansOf({entry});
        ASSERT_EQ(plans.size(), 1);
        EXPECT_EQ(plans[0].title, c.expectedTitle) << c.title.toStdString();
        EXPECT_EQ(plans[0].body, c.expectedBody) << c.title.toStdString();
        EXPECT_EQ(plans[0].identifier, "task-reminder." + entry.id.toString(QUuid::WithoutBraces).toUpper());
        // 14 is the length of "task-reminder." and 36 that of a UUID with hyphens and without
        // braces.
        EXPECT_EQ(plans[0].identifier.size(), 14 + 36);
    }
}

TEST(ReminderRules, RepeatRatesInAnyLetterCase) {
    using F = DateComponents;
    struct Case {
        QString rate;
        std::optional<DateComponents::Fields> fields;
    } cases[] = {
        {"Daily", F::Hour | F::Minute},
        {"DAILY", F::Hour | F::Minute},
        {"weekly", F::Weekday | F::Hour | F::Minute},
        {"mOnThLy", F::Day | F::Hour | F::Minute},
        {"yearly", F::Month | F::Day | F::Hour | F::Minute},
        {"None", std::nullopt},
        {"", std::nullopt},
        {"every day", std::nullopt},
    };
    for (const Case &c : cases) {
        // Only whole rate names match, in any case; other text, such as "every day", gives no
        // fields at all.
        EXPECT_EQ(Rules::repeatComponents(c.rate), c.fields) << c.rate.toStdString();
    }
}

TEST(ReminderRules, TriggersAndSignatures) {
    // Components read year, month, day, weekday, hour and minute, with "-" for a field not set;
    // weekday 2 is Monday. A future date fires once with its full date, even with a rate. A past
    // one repeats on the rate's fields alone: set for 3 November 08:15 monthly and seen on 14
    // January, it keeps day 3 and the time, and fires next on 3 February, since 3 January has gone
    // by.
    struct Case {
        const char *name;
        QDateTime reminder;
        QString rate;
        bool repeats;
        QString components;
        QDateTime fireDate;
    } cases[] = {
        // A minute from now: one-shot, weekday not set.
        {"one-shot", kNow.addSecs(60), "None", false, "2026:1:14:-:10:1", kNow.addSecs(60)},
        {"one-shot December", berlin(2026, 12, 15, 9, 5), "None", false, "2026:12:15:-:9:5",
         berlin(2026, 12, 15, 9, 5)},
        // Set for last Monday 09:00, seen on Wednesday: next Monday (weekday 2).
        {"past weekly", berlin(2026, 1, 12, 9, 0), "weekly", true, "-:-:-:2:9:0", berlin(2026, 1, 19, 9, 0)},
        // Next Monday 09:00: first fires once at its exact date.
        {"future weekly", berlin(2026, 1, 19, 9, 0), "Weekly", false, "2026:1:19:-:9:0",
         berlin(2026, 1, 19, 9, 0)},
        {"past daily later today", berlin(2026, 1, 1, 9, 30), "Daily", true, "-:-:-:-:9:30",
         berlin(2026, 1, 15, 9, 30)},
        {"past daily", berlin(2026, 1, 1, 18, 0), "daily", true, "-:-:-:-:18:0", berlin(2026, 1, 14, 18, 0)},
        {"past monthly", berlin(2025, 11, 3, 8, 15), "MONTHLY", true, "-:-:3:-:8:15",
         berlin(2026, 2, 3, 8, 15)},
        {"past yearly", berlin(2025, 3, 1, 8, 15), "Yearly", true, "-:3:1:-:8:15", berlin(2026, 3, 1, 8, 15)},
        {"repeating exactly now", kNow, "Daily", true, "-:-:-:-:10:0", berlin(2026, 1, 15, 10, 0)},
    };
    for (const Case &c : cases) {
        const auto plans = plansOf({item("Task", c.reminder, c.rate)});
        ASSERT_EQ(plans.size(), 1) << c.name;
        EXPECT_EQ(plans[0].repeats, c.repeats) << c.name;
        EXPECT_EQ(componentPart(plans[0]), c.components) << c.name;
        EXPECT_EQ(plans[0].fireDate, c.fireDate) << c.name;
        // The signature ends with "r" for repeating or "o" for one-shot, followed by the note id.
        EXPECT_TRUE(
            plans[0].signature().endsWith(QString(QChar(0x1F)) + (c.repeats ? "r" : "o") + QChar(0x1F) + "7"))
            << c.name;
    }
}

TEST(ReminderRules, SignatureIgnoresFireDateOnly) {
    const auto base = plansOf({item("Task", kNow.addSecs(3600))}).at(0);
    Rules::Plan movedFire = base;
    movedFire.fireDate = base.fireDate.addDays(3);
    EXPECT_EQ(movedFire.signature(), base.signature());

    // Each entry changes one field to a value the base does not have. The base fires once at 11:00
    // for note 7, so minute 59, weekday 3 and note 8 are all real differences.
    std::vector<std::function<void(Rules::Plan &)>> changes = {
        [](Rules::Plan &p) { p.title += "!"; },
        [](Rules::Plan &p) { p.body += "!"; },
        [](Rules::Plan &p) { p.repeats = true; },
        [](Rules::Plan &p) { p.noteID.reset(); },
        [](Rules::Plan &p) { p.noteID = 8; },
        [](Rules::Plan &p) { p.components.minute = 59; },
        [](Rules::Plan &p) { p.components.weekday = 3; },
    };
    for (const auto &change : changes) {
        Rules::Plan changed = base;
        change(changed);
        EXPECT_NE(changed.signature(), base.signature());
    }
}

TEST(ReminderRules, KeepsTheSixtyEarliestInStableOrder) {
    QList<Rules::Item> items;
    // 61 items are one more than is kept. Items 0 and 1 are both due 3660 seconds from now, item
    // 60 after 7200.
    for (int i = 0; i < 61; ++i) {
        // Item 60 is the latest; items 0 and 1 share one date.
        items.append(item(QStringLiteral("T%1").arg(i), kNow.addSecs(3600 + 60 * std::max(i, 1))));
    }
    // Moves the latest item into the middle of the input. Cutting the list before sorting would
    // then keep T60 and drop T10.
    std::swap(items[10], items[60]);
    const auto plans = plansOf(items);
    ASSERT_EQ(plans.size(), 60);
    // T0 and T1 have the same date, so their order here can only come from the order of the input.
    EXPECT_EQ(plans[0].title, "T0");
    EXPECT_EQ(plans[1].title, "T1");
    for (const auto &plan : plans) {
        EXPECT_NE(plan.title, "T60");
    }
    for (int i = 1; i < plans.size(); ++i) {
        EXPECT_LE(plans[i - 1].fireDate, plans[i].fireDate);
    }
}

} // namespace
