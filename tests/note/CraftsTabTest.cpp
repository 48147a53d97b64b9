// The crafts section: which crafts are studied and which are plain cards,
// the newest-first order as crafts arrive, and what opening and copying do.

#include "NoteToolsFixture.h"

#include "note/CraftRowsModel.h"
#include "note/NoteCraftsModel.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Checks how NoteCraftsModel classifies, orders, opens and copies the crafts of a note, and how
// CraftRowsModel follows later changes to the same crafts. Tests of the live section call
// makeTools, hand the tools to the model and only then append crafts to the fixture's note, so
// rows arrive through the model's own updates and not through a first load. Expected orders are
// read back through the model's roles. The classification test needs no tools, because it passes
// bare crafts straight to studyKind.
class CraftsTabTest : public NoteToolsFixture {
protected:
    // Times are minute offsets from 08:00 UTC on a fixed day, so an order never depends on the
    // clock: minutes 10 gives 08:10. Without updatedMinutes the craft has no update time at all.
    // The text is set before the craft is appended, so the models first see it complete.
    Craft *add(const QString &type, const QString &text, qint64 minutes,
               std::optional<qint64> updatedMinutes = std::nullopt) {
        const QDateTime base(QDate(2026, 1, 1), QTime(8, 0), QTimeZone::utc());
        Craft *craft =
            newCraft(type, base.addSecs(minutes * 60),
                     updatedMinutes ? std::optional(base.addSecs(*updatedMinutes * 60)) : std::nullopt);
        craft->setCraftText(text);
        note.appendCraft(craft);
        return craft;
    }
    QStringList types() const {
        QStringList list;
        for (int row = 0; row < crafts.rowCount(); ++row) {
            list.append(crafts.data(crafts.index(row), NoteCraftsModel::CraftTypeRole).toString());
        }
        return list;
    }

    NoteCraftsModel crafts;
    // Declared after the model it watches, so it is built later and destroyed earlier. In Fatal
    // mode a break of the item model contract aborts the run instead of only logging.
    QAbstractItemModelTester tester{&crafts, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(CraftsTabTest, StudyKindFromTheTypeElseFromTheText) {
    const QString quiz =
        R"({"questions":[{"question":"2+2?","options":[{"id":"a","text":"4"}],"correctOptionId":"a"}]})";
    const QString cards = R"({"cards":[{"front":"Cat","back":"Gato"}]})";
    // The type is compared without regard to case and wins over the text, so a quiz with the text
    // "anything" is still a quiz. For other types the text decides, and strictly: the same quiz
    // JSON with one space in front no longer counts, and broken JSON gives none.
    const struct {
        const char *type;
        QString text;
        NoteCraftsModel::StudyKind kind;
    } cases[] = {
        {"quiz", QStringLiteral("anything"), NoteCraftsModel::StudyKind::quiz},
        {"QuIz", QString(), NoteCraftsModel::StudyKind::quiz},
        {"flashcards", QString(), NoteCraftsModel::StudyKind::flashcards},
        {"Flashcard", QString(), NoteCraftsModel::StudyKind::flashcards},
        {"summary", quiz, NoteCraftsModel::StudyKind::quiz},
        {"summary", cards, NoteCraftsModel::StudyKind::flashcards},
        {"summary", QStringLiteral(" ") + quiz, NoteCraftsModel::StudyKind::none},
        {"summary", QStringLiteral("{not json"), NoteCraftsModel::StudyKind::none},
        {"action-items", QStringLiteral("- call Ana"), NoteCraftsModel::StudyKind::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        Craft craft;
        craft.setCraftType(QString::fromUtf8(c.type));
        craft.setCraftText(c.text);
        EXPECT_EQ(NoteCraftsModel::studyKind(craft), c.kind);
    }
}

TEST_F(CraftsTabTest, NewestFirstAndCraftsArrivingLaterTakeTheirPlace) {
    makeTools();
    crafts.setTools(tools.get());
    EXPECT_TRUE(crafts.isEmpty());

    add(QStringLiteral("older"), QStringLiteral("a"), 1);
    // Created first, at 08:00, but updated at 08:30, so it leads "newer" (08:10) and "older"
    // (08:01). The update time counts where there is one, otherwise the creation time.
    add(QStringLiteral("edited"), QStringLiteral("b"), 0, 30);
    add(QStringLiteral("newer"), QStringLiteral("c"), 10);
    EXPECT_FALSE(crafts.isEmpty());
    EXPECT_EQ(types(), (QStringList{"edited", "newer", "older"}));

    // The model has to notice the removal by itself, since setTools isn't called again.
    clearCrafts();
    EXPECT_TRUE(crafts.isEmpty());
}

TEST_F(CraftsTabTest, OpeningAsksForTheSheetThatSuitsTheCraftAndCopyTakesTheTextAsStored) {
    makeTools();
    crafts.setTools(tools.get());
    // The plain craft is one minute newer, which puts it at row 0 and the quiz at row 1. The calls
    // below rely on those rows.
    Craft *plain = add(QStringLiteral("action-items"), QStringLiteral("- one\n- two\n"), 2);
    Craft *study = add(QStringLiteral("quiz"), QStringLiteral("{}"), 1);
    QSignalSpy opened(&crafts, &NoteCraftsModel::craftOpened);
    QSignalSpy studied(&crafts, &NoteCraftsModel::studyCraftRequested);
    ASSERT_EQ(crafts.rowCount(), 2);
    EXPECT_FALSE(crafts.data(crafts.index(0), NoteCraftsModel::IsStudyRole).toBool());
    EXPECT_TRUE(crafts.data(crafts.index(1), NoteCraftsModel::IsStudyRole).toBool());

    crafts.open(0);
    crafts.open(1);
    // Counted after both calls, so a craft that asked for both sheets would fail here.
    ASSERT_EQ(opened.size(), 1);
    ASSERT_EQ(studied.size(), 1);
    EXPECT_EQ(opened.last().at(0).value<QObject *>(), plain);
    EXPECT_EQ(studied.last().at(0).value<QObject *>(), study);

    crafts.copy(0);
    // The final line break must survive, which shows that copying doesn't trim the text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("- one\n- two\n"));
}

// A craft changed later (generated again, renamed by a sync) takes its place
// and kind in the section, and the side pane redraws its row.
TEST_F(CraftsTabTest, ACraftChangedLaterTakesItsPlaceAndKindInBothLists) {
    makeTools();
    crafts.setTools(tools.get());
    CraftRowsModel pane;
    QAbstractItemModelTester paneTester(&pane, QAbstractItemModelTester::FailureReportingMode::Fatal);
    pane.setTools(tools.get());
    Craft *older = add(QStringLiteral("summary"), QStringLiteral("a"), 1);
    Craft *newer = add(QStringLiteral("notes"), QStringLiteral("b"), 10);
    ASSERT_EQ(types(), (QStringList{"notes", "summary"}));
    ASSERT_EQ(pane.craftAt(0), newer);
    // Attached once both rows exist, so it records only redraws caused by the steps.
    QSignalSpy paneRedrawn(&pane, &QAbstractItemModel::dataChanged);
    const QDateTime base(QDate(2026, 1, 1), QTime(8, 0), QTimeZone::utc());

    // The steps build on each other: the quiz made in the second stays a quiz in the third.
    // Section and pane differ in order after the first step, where the older craft moves to 08:30
    // and leads the section but stays at row 1 of the pane. That is why its new type redraws pane
    // row 1 although it is section row 0.
    const struct {
        const char *change;
        std::function<void()> make;
        QStringList types;
        QList<bool> study;
        QList<int> paneRows;
        QStringList subtitles; // the study cards' counts, in the section's order
    } steps[] = {
        {"edited later",
         [&] { older->setUpdatedAt(base.addSecs(30 * 60)); },
         {"summary", "notes"},
         {false, false},
         {},
         {"", ""}},
        {"its type",
         [&] { older->setCraftType(QStringLiteral("quiz")); },
         {"quiz", "notes"},
         {true, false},
         {1},
         {"", ""}},
        {"its text",
         [&] { newer->setCraftText(QStringLiteral(R"({"cards":[{"front":"Cat","back":"Gato"}]})")); },
         {"quiz", "notes"},
         {true, true},
         {0},
         {"", "1 card"}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.change);
        // Cleared before the change, so each step is judged by its own signals alone.
        paneRedrawn.clear();
        step.make();
        // Lets updates that were posted to the event loop run before the rows are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(types(), step.types);
        QList<bool> study;
        for (int row = 0; row < crafts.rowCount(); ++row) {
            study.append(crafts.data(crafts.index(row), NoteCraftsModel::IsStudyRole).toBool());
        }
        EXPECT_EQ(study, step.study);
        QStringList subtitles;
        for (int row = 0; row < crafts.rowCount(); ++row) {
            subtitles.append(crafts.data(crafts.index(row), NoteCraftsModel::StudySubtitleRole).toString());
        }
        EXPECT_EQ(subtitles, step.subtitles);
        QList<int> rows;
        // The first argument of dataChanged is the top left index, which gives the redrawn row.
        for (const QList<QVariant> &signal : std::as_const(paneRedrawn)) {
            rows.append(signal.at(0).toModelIndex().row());
        }
        // The whole list is compared, so a second redraw of the same row or a redraw of the other
        // one fails too.
        EXPECT_EQ(rows, step.paneRows);
    }
    // The pane reports the kind as text, while studyKind returns an enum value.
    EXPECT_EQ(pane.data(pane.index(1), CraftRowsModel::StudyKindRole).toString(), QStringLiteral("quiz"));
    // The pane's study card takes the craft's new text too.
    EXPECT_EQ(pane.data(pane.index(0), CraftRowsModel::StudySubtitleRole).toString(),
              QStringLiteral("1 card"));
    EXPECT_TRUE(pane.data(pane.index(0), CraftRowsModel::HasStudySubtitleRole).toBool());
}

} // namespace
