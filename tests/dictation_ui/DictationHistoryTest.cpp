/*
 * Tests the dictation history at three levels: the text helpers, the list model that turns entries
 * into rows, and the view model that drives a live session. The helper and row tests build their
 * entries directly and need no session. The view-model tests sign in through the fixture, build
 * the page model with make() and then call it as the page would. Backend replies wait on a manual
 * clock, so a check placed right after a call sees the busy state and one placed after
 * finishWork() sees the result.
 */
#include "DictationPagesFixture.h"

#include "dictation_ui/DictationHistoryListModel.h"
#include "dictation_ui/DictationHistoryTexts.h"
#include "dictation_ui/DictationHistoryViewModel.h"

#include <QSignalSpy>
#include <cmath>
#include <limits>

using namespace pages_test;
using Area = DictationHistoryViewModel::Area;
using EmptyAction = DictationHistoryViewModel::EmptyAction;

namespace {

// An absent app or domain is passed as std::nullopt, which is not the same as an empty string. The
// entries share one creation time, so only text and destination tell them apart in a search.
DictationEntry withDestination(const QString &text, std::optional<QString> app,
                               std::optional<QString> domain) {
    DictationEntry e = entry(text, 0);
    e.destinationApp = std::move(app);
    e.destinationDomain = std::move(domain);
    return e;
}

// Comparing texts checks which entries were kept and in what order, without depending on the
// random ids that entry() gives them.
QStringList texts(const QList<DictationEntry> &entries) {
    QStringList found;
    for (const DictationEntry &e : entries) {
        found << e.text;
    }
    return found;
}

// Reads through data() and a role, as a view does, so it checks what the rows hand out and not
// just what was put in.
QStringList rowTexts(const DictationHistoryListModel &rows) {
    QStringList found;
    for (int row = 0; row < rows.rowCount(); ++row) {
        found << rows.data(rows.index(row), DictationHistoryListModel::TextRole).toString();
    }
    return found;
}

} // namespace

TEST(DictationHistoryTexts, TheSearchMatchesTextAppAndDestinationLabelIgnoringCaseButNotAccents) {
    // The entries cover the destination combinations: app with domain, domain alone, app alone,
    // and neither.
    const QList<DictationEntry> history{
        withDestination(QStringLiteral("standup notes"), QStringLiteral("Firefox"),
                        QStringLiteral("docs.google.com")),
        withDestination(QStringLiteral("ship it"), std::nullopt, QStringLiteral("acme.slack.com")),
        withDestination(QStringLiteral("un café noir"), QStringLiteral("Kate"), std::nullopt),
        withDestination(QStringLiteral("hello there"), std::nullopt, QStringLiteral("example.org")),
        withDestination(QStringLiteral("no destination"), std::nullopt, std::nullopt),
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        QString query;
        QStringList kept;
    };
    // The query "t" shows the fields working together: four entries have a "t" in their text,
    // while "un café noir" is kept only through its app, "Kate". "firefox" finds "standup notes"
    // by its app although that entry has a domain too. No text or destination contains "en", so a
    // hit there could come only from the language field.
    const Case cases[] = {
        {QString(), texts(history)},
        {QStringLiteral("  \n\t "), texts(history)},
        // The web destination's application name, in any case.
        {QStringLiteral("docs"), {QStringLiteral("standup notes")}},
        {QStringLiteral("SLACK"), {QStringLiteral("ship it")}},
        // The destination application and the host of an unknown site.
        {QStringLiteral("firefox"), {QStringLiteral("standup notes")}},
        {QStringLiteral("kate"), {QStringLiteral("un café noir")}},
        {QStringLiteral("example.org"), {QStringLiteral("hello there")}},
        // The text, trimmed; accents count.
        {QStringLiteral("  CAFÉ "), {QStringLiteral("un café noir")}},
        {QStringLiteral("cafe"), {}},
        // Nothing else is searched: not the language (every entry's is "en"), nor the date.
        {QStringLiteral("en"), {}},
        {QStringLiteral("2026"), {}},
        // Order of the history is kept.
        {QStringLiteral("t"),
         {QStringLiteral("standup notes"), QStringLiteral("ship it"), QStringLiteral("un café noir"),
          QStringLiteral("hello there"), QStringLiteral("no destination")}},
    };
    // The query is printed on failure because all the cases share one expectation.
    for (const Case &c : cases) {
        EXPECT_EQ(texts(DictationHistoryTexts::filtered(history, c.query, english)), c.kept)
            << c.query.toStdString();
    }
}

TEST(DictationHistoryTexts, CountsDurationsWordsAndTheMetadataLine) {
    struct CountCase {
        qsizetype count;
        QString text;
    };
    // 21 is there because the singular belongs to exactly 1, not to every number ending in 1.
    for (const CountCase &c : {CountCase{0, QStringLiteral("0 dictations")}, CountCase{1, QStringLiteral("1 dictation")},
                               CountCase{2, QStringLiteral("2 dictations")}, CountCase{21, QStringLiteral("21 dictations")}}) {
        EXPECT_EQ(DictationHistoryTexts::countText(c.count), c.text);
    }
    struct DurationCase {
        double seconds;
        QString text;
    };
    // Seconds are cut, not rounded: 59.9 gives "59s" and 0.4 gives "0s". They are not turned into
    // minutes, so 120 stays "120s". NaN, infinity and 1e300 have no integer value to convert to,
    // and such a conversion is undefined in C++, so they are expected to give "0s".
    const DurationCase durations[] = {
        {59.9, QStringLiteral("59s")},
        {0.4, QStringLiteral("0s")},
        {120, QStringLiteral("120s")},
        {std::nan(""), QStringLiteral("0s")},
        {std::numeric_limits<double>::infinity(), QStringLiteral("0s")},
        {1e300, QStringLiteral("0s")},
    };
    for (const DurationCase &c : durations) {
        EXPECT_EQ(DictationHistoryTexts::durationText(c.seconds), c.text) << c.seconds;
    }

    DictationEntry e = entry(QStringLiteral("one"), 5);
    // entry() sets no word count, and the text is then empty instead of naming a zero.
    EXPECT_EQ(DictationHistoryTexts::wordsText(e), QString());
    e.totalWordsCount = 1;
    // The noun stays plural for one word, unlike in countText().
    EXPECT_EQ(DictationHistoryTexts::wordsText(e), QStringLiteral("1 words"));

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    e.duration = 59.9;
    e.language = QStringLiteral("de");
    e.destinationDomain = QStringLiteral("team.slack.com");
    const QString parts = DictationHistoryTexts::metadataText(e, english);
    // The expected date is built from local time with the same locale, so the test holds in any
    // time zone: an entry made at 09:05 UTC has to read as 10:05 on a machine one hour ahead.
    const QString date = english.toString(e.createdAt.toLocalTime().date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                         english.toString(e.createdAt.toLocalTime().time(), QLocale::ShortFormat);
    // The language code "de" appears in capitals, and the host "team.slack.com" is replaced by the
    // name of its service.
    EXPECT_EQ(parts, date + QStringLiteral(" · 59s · DE · Slack"));
    // Without destination three parts; an empty language still takes its place.
    e.destinationDomain.reset();
    e.language.clear();
    EXPECT_EQ(DictationHistoryTexts::metadataText(e, english), date + QStringLiteral(" · 59s · "));
    // With the domain reset, the app name alone fills the destination part.
    e.destinationApp = QStringLiteral("Kate");
    EXPECT_EQ(DictationHistoryTexts::metadataText(e, english), date + QStringLiteral(" · 59s ·  · Kate"));
}

TEST(DictationHistoryRows, NewListsMergeByRowsAndTheCopyMarkMoves) {
    DictationHistoryListModel rows;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const DictationEntry a = entry(QStringLiteral("a"), 1);
    const DictationEntry b = entry(QStringLiteral("b"), 2);
    const DictationEntry c = entry(QStringLiteral("c"), 3);
    rows.setEntries({a, b}, english);
    // The spies are attached after the first fill, so they count only the signals of the later
    // merges.
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    // Putting "c" in front of two kept rows must be announced as one insertion, with "a" and "b"
    // left in place.
    rows.setEntries({c, a, b}, english);
    EXPECT_EQ(rowTexts(rows), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(inserted.count(), 1);
    rows.setEntries({c, b}, english);
    EXPECT_EQ(rowTexts(rows), (QStringList{"c", "b"}));
    EXPECT_EQ(removed.count(), 1);
    // A model reset makes views drop their selection and current item, so adding and removing
    // entries must do without one.
    EXPECT_EQ(resets.count(), 0);
    // For a swap only the final order is checked; which signals announce it is left open.
    rows.setEntries({b, c}, english);
    EXPECT_EQ(rowTexts(rows), (QStringList{"b", "c"}));

    const auto copyText = [&](int row) {
        return rows.data(rows.index(row), DictationHistoryListModel::CopyTextRole).toString();
    };
    // After the swap row 0 is "b" and row 1 is "c". The mark is set by entry id and only one entry
    // holds it, so marking "c" must also return "b" to its plain text and symbol.
    rows.setCopied(b.id);
    EXPECT_EQ(copyText(0), QStringLiteral("Copied"));
    EXPECT_EQ(copyText(1), QStringLiteral("Copy"));
    rows.setCopied(c.id);
    EXPECT_EQ(copyText(0), QStringLiteral("Copy"));
    EXPECT_EQ(rows.data(rows.index(0), DictationHistoryListModel::CopySymbolRole),
              QStringLiteral("doc.on.doc"));
    EXPECT_EQ(copyText(1), QStringLiteral("Copied"));
    EXPECT_EQ(rows.data(rows.index(1), DictationHistoryListModel::CopySymbolRole),
              QStringLiteral("checkmark"));
}

class DictationHistory : public DictationPagesFixture {
protected:
    // Builds a page model over the fixture's session and keeps it in `model`. The returned
    // reference lasts until the next make() call, which replaces the model. Sign in first if the
    // page should start with an account.
    DictationHistoryViewModel &make() {
        DictationHistoryDependencies deps;
        deps.session = [this] {
            return session.get();
        };
        // Copied texts are collected in a list, so a test can check both their content and their
        // order without touching the desktop clipboard.
        deps.copyText = [this](const QString &text) {
            clipboard << text;
        };
        deps.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        model = std::make_unique<DictationHistoryViewModel>(std::move(deps));
        return *model;
    }
    QStringList clipboard;
    // As a member of the derived class, the model is destroyed before the base fixture's session,
    // which its dependencies point to.
    std::unique_ptr<DictationHistoryViewModel> model;
};

TEST_F(DictationHistory, ShowingThePageLoadsTheCacheThenTheFirstPageAndButtonsWaitForIt) {
    signIn();
    // The reply holds one entry and describes page 1 of 2, which is why the button for more
    // appears once it has arrived.
    backend->pages[1] = {{entry(QStringLiteral("from server"), 4)}, 1, 2};
    DictationHistoryViewModel &page = make();
    page.appeared();
    // Nothing loaded yet: the loading state, every session button disabled.
    EXPECT_EQ(page.area(), Area::Loading);
    EXPECT_TRUE(page.busy());
    EXPECT_EQ(page.refreshText(), QStringLiteral("Refreshing…"));
    // The cache read and the page fetch take 100 virtual ms each. finishWork() advances five such
    // steps, enough for both even when one follows the other.
    finishWork();
    EXPECT_EQ(page.area(), Area::List);
    EXPECT_FALSE(page.busy());
    EXPECT_EQ(page.refreshText(), QStringLiteral("Refresh"));
    EXPECT_TRUE(page.loadMoreVisible());
    EXPECT_EQ(page.loadMoreText(), QStringLiteral("Load more dictations"));
    EXPECT_EQ(backend->pagesAsked, (QList<QPair<qint64, qint64>>{{1, 20}}));

    // Load more asks for the next page of 20; while it runs the list stays.
    page.loadMore();
    EXPECT_EQ(page.area(), Area::List);
    EXPECT_TRUE(page.busy());
    EXPECT_EQ(page.loadMoreText(), QStringLiteral("Loading…"));
    // Both calls come while page 2 is still loading and must be dropped, not queued: the list of
    // requests below holds just {1, 20} and {2, 20}.
    page.refresh();
    page.loadMore();
    finishWork();
    EXPECT_EQ(backend->pagesAsked, (QList<QPair<qint64, qint64>>{{1, 20}, {2, 20}}));
    EXPECT_FALSE(page.loadMoreVisible());
    // A refresh starts again from page 1, even after page 2 has been loaded.
    page.refresh();
    finishWork();
    EXPECT_EQ(backend->pagesAsked.last(), (QPair<qint64, qint64>{1, 20}));
}

TEST_F(DictationHistory, DeletingAsksFirstAndDisablesTheSessionButtonsWhileItRuns) {
    const DictationEntry first = entry(QStringLiteral("first"), 5);
    const DictationEntry second = entry(QStringLiteral("second"), 4);
    // signIn() has already loaded these entries into the session, so the new model has its rows
    // without a call to appeared().
    signIn({first, second});
    DictationHistoryViewModel &page = make();
    ASSERT_EQ(page.entries()->rowCount(), 2);

    // requestDelete() only holds the row for confirmation. Cancelling lets go of it, and the
    // backend must not have been asked.
    page.requestDelete(1);
    EXPECT_TRUE(page.confirmingDelete());
    page.cancelDelete();
    EXPECT_FALSE(page.confirmingDelete());
    EXPECT_TRUE(backend->deleted.isEmpty());

    page.requestDelete(0);
    page.confirmDelete();
    EXPECT_FALSE(page.confirmingDelete());
    // While the delete runs: refresh, load more and delete are disabled; copy works.
    EXPECT_TRUE(page.busy());
    // A request made while a delete is running is ignored, so no second confirmation opens.
    page.requestDelete(1);
    EXPECT_FALSE(page.confirmingDelete());
    // Row 1 is still "second" here, which means the entry being deleted keeps its row until the
    // backend has answered.
    page.copy(1);
    EXPECT_EQ(clipboard, QStringList{QStringLiteral("second")});
    finishWork();
    // The backend notes an id when its delete completes, so this can be checked only after
    // finishWork().
    EXPECT_EQ(backend->deleted, QList<QUuid>{first.id});
    EXPECT_FALSE(page.busy());
    EXPECT_EQ(rowTexts(*page.entries()), QStringList{QStringLiteral("second")});
    EXPECT_EQ(page.countText(), QStringLiteral("1 dictation"));
    // Delete with nothing held does nothing.
    page.confirmDelete();
    EXPECT_EQ(backend->deleted.size(), 1);
}

TEST_F(DictationHistory, CopyingMovesTheCheckmarkToTheLastCopiedRow) {
    signIn({entry(QStringLiteral("one"), 5), entry(QStringLiteral("two"), 4)});
    DictationHistoryViewModel &page = make();
    const auto copied = [&](int row) {
        return page.entries()
            ->data(page.entries()->index(row), DictationHistoryListModel::CopiedRole)
            .toBool();
    };
    page.copy(0);
    EXPECT_TRUE(copied(0));
    EXPECT_FALSE(copied(1));
    page.copy(1);
    EXPECT_FALSE(copied(0));
    EXPECT_TRUE(copied(1));
    EXPECT_EQ(clipboard, (QStringList{"one", "two"}));
    // The mark follows its entry through a search.
    page.setSearch(QStringLiteral("two"));
    EXPECT_TRUE(copied(0));
}

TEST_F(DictationHistory, EmptyStatesFollowTheSearchAndTheDictationSwitch) {
    struct Case {
        QString search;
        bool enabled;
        DictationShortcut::Key key;
        QString symbol;
        QString title;
        EmptyAction action;
        QString section;
    };
    // Without a search, the switch decides between the enable button and the hold hint. Any search
    // text takes precedence over the switch. The query of two spaces counts as a search here,
    // although the filter treats blank text as matching everything, so the page offers to clear
    // it.
    const Case cases[] = {
        {QString(), false, DictationShortcut::Key::Fn, "waveform", "Turn your voice into words",
         EmptyAction::EnableDictation, "Recent dictations"},
        {QString(), true, DictationShortcut::Key::RightOption, "waveform", "Turn your voice into words",
         EmptyAction::HoldHint, "Recent dictations"},
        {QStringLiteral("  "), true, DictationShortcut::Key::Fn, "magnifyingglass", "No matching dictations",
         EmptyAction::ClearSearch, "Search results"},
        {QStringLiteral("zebra"), false, DictationShortcut::Key::Fn, "magnifyingglass",
         "No matching dictations", EmptyAction::ClearSearch, "Search results"},
    };
    signIn();
    DictationHistoryViewModel &page = make();
    // One page serves all the cases, so each round also checks that its answers follow changes in
    // the session and the search.
    for (const Case &c : cases) {
        session->setEnabled(c.enabled);
        session->setShortcutKey(c.key);
        page.setSearch(c.search);
        SCOPED_TRACE(c.search.toStdString());
        EXPECT_EQ(page.area(), Area::Empty);
        EXPECT_EQ(page.emptySymbol(), c.symbol);
        EXPECT_EQ(page.emptyTitle(), c.title);
        EXPECT_EQ(page.emptyAction(), c.action);
        EXPECT_EQ(page.sectionTitle(), c.section);
        EXPECT_EQ(page.searching(), !c.search.isEmpty());
        // The shortcut key is named only in the states without a search, so the message and the
        // hint are checked just there.
        if (c.search.isEmpty()) {
            const QString key = DictationShortcut::title(c.key);
            EXPECT_TRUE(page.emptyMessage().contains(key)) << page.emptyMessage().toStdString();
            EXPECT_EQ(page.holdHint(), QStringLiteral("Hold %1 to dictate").arg(key));
        }
    }
    // "Enable dictation" switches dictation on; the hint replaces the button.
    page.clearSearch();
    session->setEnabled(false);
    page.enableDictation();
    EXPECT_TRUE(session->enabled());
    EXPECT_EQ(page.emptyAction(), EmptyAction::HoldHint);
}

TEST_F(DictationHistory, LoadMoreOverAnEmptyRefreshingHistoryShowsLoadingAboveTheDisabledButton) {
    signIn();
    DictationHistoryViewModel &page = make();
    // Page 1 of 3 without entries: the list is empty, yet more pages can be asked for.
    backend->pages[1] = {{}, 1, 3};
    page.refresh();
    finishWork();
    ASSERT_TRUE(page.loadMoreVisible());
    page.refresh();
    EXPECT_EQ(page.area(), Area::Loading);
    EXPECT_TRUE(page.loadMoreVisible());
    EXPECT_TRUE(page.busy());
    // The label follows the shared busy state: it reads as loading although a refresh is running
    // and not loadMore().
    EXPECT_EQ(page.loadMoreText(), QStringLiteral("Loading…"));
    // Lets the pending refresh end before the model and the session are destroyed.
    finishWork();
}
