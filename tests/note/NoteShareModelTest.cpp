/*
 * Checks how a note is turned into share, print and Markdown texts and into file names, and how
 * changes of the publish options reach the server. The text tests call static functions on a bare
 * note; the others use a fixture that joins an already published note, a scripted server and a
 * share model. There a test sets the server's answer first, changes an option on the tools, lets
 * settle() wait for the requests to end, and then compares the recorded requests, the messages and
 * the save count.
 */
#include "NoteToolsFixture.h"

#include "note/NoteHomeActions.h"
#include "note/NoteShareModel.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Stands in for the home side and counts saves, so a test can tell an accepted change from a
// refused one.
struct RecordingHome : NoteHomeActions {
    void saveLocalChanges() override { ++saves; }
    int saves = 0;
};

const QByteArray livePayload =
    R"({"isPublished":true,"isPasswordProtected":false,"burnAfterRead":false,"publishedUrl":"https://n.example/p"})";

} // namespace

TEST(NoteShareTexts, TextsKeepOrLeaveOutEmptyPartsAsEachFormatNeeds) {
    struct Case {
        const char *name;
        QString title, summary, text;
        QString share, summaryItem, transcriptItem, print, markdown;
    };
    // Share text drops an empty part together with its separator, while Markdown keeps both:
    // without a summary, "# T\n\n" + "" + "\n\n" + "X" leaves four line breaks in a row. Summary
    // and transcript items fall back to each other's part, and print uses the text when the
    // summary is empty.
    const Case cases[] = {
        {"all parts", "T", "S", "X", "T\n\nS\n\nX", "S", "X", "T\n\nS", "# T\n\nS\n\nX"},
        {"no summary", "T", "", "X", "T\n\nX", "X", "X", "T\n\nX", "# T\n\n\n\nX"},
        {"no text", "T", "S", "", "T\n\nS", "S", "S", "T\n\nS", "# T\n\nS\n\n"},
        {"nothing", "", "", "", "", "", "", "\n\n", "# \n\n\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Note note;
        note.setTitle(c.title);
        note.setSummary(c.summary);
        note.setText(c.text);
        EXPECT_EQ(NoteShareModel::shareText(note), c.share);
        EXPECT_EQ(NoteShareModel::summaryItem(note), c.summaryItem);
        EXPECT_EQ(NoteShareModel::transcriptItem(note), c.transcriptItem);
        EXPECT_EQ(NoteShareModel::printText(note), c.print);
        EXPECT_EQ(NoteShareModel::markdownText(note), c.markdown);
    }
}

TEST(NoteShareTexts, ExportNamesAreSafeVisibleFileNames) {
    // Slashes become dashes, and a run of breaks becomes one space, so "\r\n" does not give two.
    // The lengths 9 and 5 are passed because a plain C string would end at the NUL; U+202E takes
    // three of the 9 bytes. "\x01" stands apart from "c", which would otherwise be read as another
    // hex digit.
    const struct {
        const char *name;
        QString title;
        QString file;
    } cases[] = {
        {"separators", "Plan A/B: Q3", "Plan A-B: Q3.md"},
        {"back slashes", "C:\\notes\\x", "C:-notes-x.md"},
        {"line breaks and tabs", "First\r\nSecond\tThird\u2028Fourth", "First Second Third Fourth.md"},
        {"NUL and controls", QString::fromUtf8("a\0b\x01" "c\u202Ed", 9), "abcd.md"},
        {"leading dots would hide it", "..hidden", "hidden.md"},
        {"empty", "", "Untitled Note.md"},
        {"only what is dropped", QString::fromUtf8("\0\n . ", 5), "Untitled Note.md"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Note note;
        note.setTitle(c.title);
        EXPECT_EQ(NoteShareModel::suggestedFileName(note), c.file);
    }

    // Long titles end within 255 bytes, between characters (é is two bytes, the emoji four).
    for (const QString &title : {QString(300, QChar(0x00E9)), QString(252, u'a') + QString::fromUtf8("\U0001F600")}) {
        Note note;
        note.setTitle(title);
        const QString file = NoteShareModel::suggestedFileName(note);
        // ".md" takes three of the 255 bytes, leaving 252: at most 126 é, or exactly the 252
        // letters before the emoji.
        EXPECT_LE(file.toUtf8().size(), 255);
        EXPECT_TRUE(file.endsWith(QStringLiteral(".md")));
        EXPECT_TRUE(title.startsWith(file.chopped(3))) << "cut inside a character";
        // Half of the emoji's surrogate pair has no UTF-8 form, so a cut through it would not
        // survive this round trip.
        EXPECT_EQ(QString::fromUtf8(file.toUtf8()), file);
    }
}

class NoteShareModelTest : public NoteToolsFixture {
protected:
    // The share model takes *tools, so makeTools() has to run before it is built.
    NoteShareModelTest() {
        note.setIsPublished(true);
        note.setPublishedUrl(QStringLiteral("https://n.example/p"));
        note.setViewOnce(false);
        note.setIsPasswordProtected(false);
        makeTools();
        share = std::make_unique<NoteShareModel>(*tools, home, &analytics);
    }
    QList<RecordedRequest> publishes() const {
        return server.requests("POST", QStringLiteral("/api/v1/notes/publish"));
    }
    // Lets every request in flight end.
    void settle() {
        // A failed ASSERT here leaves settle() but not the calling test, which then goes on to its
        // own checks.
        ASSERT_TRUE(waitUntil([&] { return !tools->isPublishing(); }));
        QCoreApplication::processEvents();
    }

    RecordingHome home;
    // Declared after home, so it is destroyed before the home it was given.
    std::unique_ptr<NoteShareModel> share;
};

TEST_F(NoteShareModelTest, ExportWritesTheMarkdownFileOrReportsTheFailure) {
    note.setSummary(QStringLiteral("Sum"));
    note.setText(QStringLiteral("Body é"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.md"));
    EXPECT_TRUE(share->exportMarkdown(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("# Weekly sync\n\nSum\n\nBody é"));
    EXPECT_EQ(tools->statusMessage(), QStringLiteral("Exported Successfully"));
    EXPECT_EQ(analyticsEvents(), QStringList{QStringLiteral("note_exported")});

    // Emptied so that the last check covers the failed export alone.
    analyticsClient->calls.clear();
    EXPECT_FALSE(share->exportMarkdown(dir.filePath(QStringLiteral("missing/folder/note.md"))));
    EXPECT_EQ(tools->errorMessage(), QStringLiteral("The note couldn’t be exported to that location."));
    EXPECT_TRUE(analyticsEvents().isEmpty());
}

TEST_F(NoteShareModelTest, OptionChangesRepublishAndPasswordProtectionWaitsForSave) {
    server.route("POST", "/api/v1/notes/publish", envelope(livePayload));
    struct Step {
        const char *name;
        std::function<void()> change;
        int publishes;
        QString status;
    };
    // The steps build on one another and publishes is a running total. With protection on and no
    // password yet, changes are held back, so the total stays at 2 until the save sends the third
    // request.
    const Step steps[] = {
        {"view once", [&] { tools->setViewOnce(true); }, 1, {}},
        {"expiry on", [&] { tools->setHasExpiry(true); }, 2, {}},
        {"password on waits", [&] { tools->setIsPasswordProtected(true); }, 2, {}},
        {"another option without password", [&] { tools->setViewOnce(false); }, 2,
         QStringLiteral("Enter the password, then choose Save.")},
        {"save with password",
         [&] {
             tools->setPassword(QStringLiteral("pw"));
             share->applyPublishSettings();
         },
         3,
         {}},
        {"password off", [&] { tools->setIsPasswordProtected(false); }, 4, {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        tools->setStatusMessage(QString());
        step.change();
        settle();
        EXPECT_EQ(publishes().size(), step.publishes);
        EXPECT_EQ(tools->statusMessage(), step.status);
    }
    // Index 2 is the request of the save step and index 3 that of switching protection off, which
    // leaves the key out altogether.
    EXPECT_EQ(bodyOf(publishes()[2]).value(QStringLiteral("password")), QStringLiteral("pw"));
    EXPECT_FALSE(bodyOf(publishes()[3]).contains(QStringLiteral("password")));
    EXPECT_EQ(home.saves, 4) << "each accepted change is kept";
}

TEST_F(NoteShareModelTest, AChangeMadeWhileARequestRunsIsSentWhenItEnds) {
    auto slow = envelope(livePayload);
    // The delay keeps the first request running while both dates are set.
    slow.delay = std::chrono::milliseconds(150);
    server.route("POST", "/api/v1/notes/publish", slow);

    tools->setHasExpiry(true);
    ASSERT_TRUE(tools->isPublishing());
    tools->setExpiryDate(QDateTime(QDate(2027, 2, 1), QTime(9, 0), Qt::UTC));
    tools->setExpiryDate(QDateTime(QDate(2027, 3, 1), QTime(9, 0), Qt::UTC));
    settle();
    const auto sent = publishes();
    ASSERT_EQ(sent.size(), 2) << "the changes during the request go out once, together";
    // Switching expiry on supplies this date by itself; the February date is replaced by March
    // before anything more is sent.
    EXPECT_EQ(bodyOf(sent[0]).value(QStringLiteral("expiresAt")), QStringLiteral("2026-01-02T09:00:00Z"));
    EXPECT_EQ(bodyOf(sent[1]).value(QStringLiteral("expiresAt")), QStringLiteral("2027-03-01T09:00:00Z"));
    EXPECT_EQ(home.saves, 2);

    // A change that is undone before the request ends sends nothing more.
    tools->setViewOnce(true);
    ASSERT_TRUE(tools->isPublishing());
    // The view-once request already carries March 1. April and back to March leaves the options as
    // sent, so the total stays at 3.
    tools->setExpiryDate(QDateTime(QDate(2027, 4, 1), QTime(9, 0), Qt::UTC));
    tools->setExpiryDate(QDateTime(QDate(2027, 3, 1), QTime(9, 0), Qt::UTC));
    settle();
    EXPECT_EQ(publishes().size(), 3);
}

TEST_F(NoteShareModelTest, ARefusedChangeSendsNothingMoreAndShowsTheLiveOptions) {
    // The false makes the envelope a refusal. The expiry set meanwhile is dropped along with the
    // refused option, and both return to off.
    auto refused = envelope(livePayload, false);
    refused.delay = std::chrono::milliseconds(100);
    server.route("POST", "/api/v1/notes/publish", refused);
    tools->setViewOnce(true);
    ASSERT_TRUE(tools->isPublishing());
    tools->setHasExpiry(true);
    settle();
    EXPECT_EQ(publishes().size(), 1);
    EXPECT_FALSE(tools->viewOnce());
    EXPECT_FALSE(tools->hasExpiry());
    EXPECT_EQ(home.saves, 0);
    EXPECT_EQ(tools->errorMessage(), QStringLiteral("The note couldn’t be published."));
}

TEST_F(NoteShareModelTest, TheToggleUnpublishesAndKeepsTheNoteAndCopyLinkNeedsALink) {
    server.route("DELETE", "/api/v1/notes/unpublish", envelope("null"));
    // View once is already off, so this changes nothing and publishes nothing.
    tools->setViewOnce(false);
    EXPECT_TRUE(runSync(share->setPublishedFromToggle(false)));
    EXPECT_EQ(home.saves, 1);
    EXPECT_FALSE(tools->isPublished());
    EXPECT_TRUE(publishes().isEmpty()) << "the option resets of an unpublish send nothing";

    tools->setStatusMessage(QString());
    share->copyLink();
    EXPECT_TRUE(tools->statusMessage().isEmpty()) << "no link, nothing copied";
}
