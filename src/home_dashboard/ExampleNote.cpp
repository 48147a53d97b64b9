/*
 * Builds the texts of the example note as one map that QML reads by key. The task list and the
 * transcript lines are made first because each is used twice: as its own entry and as part of the
 * combined text. That combined text is put together last, from the entries already in the map, so
 * what is read out matches what is shown.
 */
#include "home_dashboard/ExampleNote.h"

#include "services/L10n.h"

QVariantMap ExampleNote::texts() const {
    const QStringList tasks{L10n::text("mac.home.example.task1", "Finish the checkout design"),
                            L10n::text("mac.home.example.task2", "Send pricing copy for review"),
                            L10n::text("mac.home.example.task3", "Book the launch-day call")};
    // The times are shown as written.
    const QVariantList lines{
        QVariantMap{{QStringLiteral("time"), QStringLiteral("00:12")},
                    {QStringLiteral("text"), L10n::text("mac.home.example.line1",
                                                        "Can we still make the 14th if checkout slips a few days?")}},
        QVariantMap{{QStringLiteral("time"), QStringLiteral("00:19")},
                    {QStringLiteral("text"), L10n::text("mac.home.example.line2", "Yes, if design is done by Wednesday.")}},
    };
    // The keys are looked up again by name below. A key renamed only here would give an empty
    // string in the combined text, with no error. "tasks" holds the heading and "taskList" the
    // tasks under it.
    QVariantMap texts{
        {QStringLiteral("title"), L10n::text("mac.home.example.title", "What you’ll get")},
        {QStringLiteral("badge"), L10n::text("mac.home.example.badge", "Example").toUpper()},
        {QStringLiteral("noteTitle"), L10n::text("mac.home.example.noteTitle", "Weekly team sync")},
        {QStringLiteral("noteMeta"), L10n::text("mac.home.example.noteMeta", "Meeting · 32 min · 3 speakers")},
        {QStringLiteral("summary"), L10n::text("mac.home.example.summary", "Summary")},
        {QStringLiteral("summaryText"),
         L10n::text("mac.home.example.summaryText", "The team agreed to launch on the 14th. Checkout needs one more "
                                                    "design pass, and pricing copy is due Friday.")},
        {QStringLiteral("tasks"), L10n::text(QStringLiteral("noteDetails.tabs.tasks"))},
        {QStringLiteral("taskList"), tasks},
        {QStringLiteral("transcript"), L10n::text("mac.home.example.transcript", "Transcript")},
        {QStringLiteral("lines"), lines},
    };
    // The card reads as one element: every text in reading order.
    QStringList all{texts.value(QStringLiteral("title")).toString(), texts.value(QStringLiteral("badge")).toString(),
                    texts.value(QStringLiteral("noteTitle")).toString(),
                    texts.value(QStringLiteral("noteMeta")).toString(),
                    texts.value(QStringLiteral("summary")).toString(),
                    texts.value(QStringLiteral("summaryText")).toString(),
                    texts.value(QStringLiteral("tasks")).toString()};
    // Continues the reading order: the tasks follow their heading, then comes the transcript
    // heading, directly before its lines.
    all << tasks << texts.value(QStringLiteral("transcript")).toString();
    // Each line becomes one item with its time in front, such as "00:12" followed by the sentence
    // spoken then.
    for (const QVariant &line : lines) {
        all << line.toMap().value(QStringLiteral("time")).toString() + u' ' +
                   line.toMap().value(QStringLiteral("text")).toString();
    }
    // The period between items separates headings and texts that have no punctuation of their own.
    texts.insert(QStringLiteral("accessibleText"), all.join(QStringLiteral(". ")));
    return texts;
}
