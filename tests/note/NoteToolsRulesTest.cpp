// The rules behind the note tool views that need no server: the player's
// texts and fractions, the crafts panel's symbols and language titles, the
// attachment cards' symbols and lines, the e-mail link and printing.
#include "document_module/DialogTextPrinter.h"
#include "library/Note.h"
#include "note/AttachmentsTabModel.h"
#include "note/CraftsSidePaneModel.h"
#include "note/NoteShareModel.h"
#include "note/PlayerTimeTexts.h"
#include "note/SharePopoverModel.h"

#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <limits>

namespace {
// NaN and the infinities serve as input, not as expected values: NaN equals nothing, itself
// included, so EXPECT_EQ against it would always fail.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
} // namespace

TEST(PlayerTimeTexts, TimesAreWholeMinutesAndSecondsAndNonFiniteReadsZero) {
    // Seconds are cut, not rounded, and minutes run on past the hour: 3725 is 62 * 60 + 5, so
    // 62:05. The last row shows the bound: 16666666666 * 60 + 40 is exactly 1e12 seconds.
    const struct {
        double seconds;
        const char *text;
    } cases[] = {
        {0, "0:00"},       {9.99, "0:09"},     {59.999, "0:59"},  {60, "1:00"},   {3725, "62:05"},
        {7385, "123:05"},  {-10, "0:00"},      {notANumber, "0:00"},     {inf, "0:00"},  {-inf, "0:00"},
        {1e300, "16666666666:40"}, // bounded, no overflow
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PlayerTimeTexts::timeText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
    }
}

TEST(PlayerTimeTexts, RatesShowUpToTwoFractionDigitsInTheLocale) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // Trailing zeros go after the decimal point but not before it, so 1.50 reads 1.5 while 10
    // keeps its zero. The locale sets the decimal sign.
    const struct {
        double rate;
        QLocale locale;
        QString text;
    } cases[] = {
        {0.75, english, QStringLiteral("0.75×")}, {1.0, english, QStringLiteral("1×")},
        {1.25, english, QStringLiteral("1.25×")}, {1.5, english, QStringLiteral("1.5×")},
        {2.0, english, QStringLiteral("2×")},     {1.5, german, QStringLiteral("1,5×")},
        {10.0, english, QStringLiteral("10×")},   {notANumber, english, QStringLiteral("1×")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PlayerTimeTexts::rateText(c.rate, c.locale), c.text) << c.rate;
    }
}

TEST(PlayerTimeTexts, FractionsStayWithinZeroAndOneForAnyLengthOrPointer) {
    // A usable pair is divided and clamped: 30 / 120 is 0.25, and 200 / 120, about 1.67, becomes
    // 1. An infinite position gives 0 and not 1, so a clamp alone would not do. Exact comparison
    // works because 0, 0.25 and 1 are exact doubles.
    const struct {
        double current, duration, progress;
    } progress[] = {
        {30, 120, 0.25}, {0, 120, 0},   {200, 120, 1},  {-5, 120, 0}, {30, 0, 0},
        {30, -1, 0},     {30, notANumber, 0},  {30, inf, 0},   {notANumber, 120, 0}, {inf, 120, 0},
    };
    for (const auto &c : progress) {
        EXPECT_EQ(PlayerTimeTexts::progress(c.current, c.duration), c.progress)
            << c.current << "/" << c.duration;
    }

    // A width of 0 must not divide by zero. The row with x 0.5 fits a divisor of at least 1, since
    // 0.5 / 1 gives the expected 0.5.
    const struct {
        double x, width, fraction;
    } pointer[] = {
        {50, 200, 0.25}, {-10, 200, 0}, {300, 200, 1}, {0.5, 0, 0.5}, {notANumber, 200, 0}, {50, notANumber, 0}, {50, inf, 0},
    };
    for (const auto &c : pointer) {
        EXPECT_EQ(PlayerTimeTexts::fractionAt(c.x, c.width), c.fraction) << c.x << " of " << c.width;
    }

    // The bubble stays 22 in from both ends.
    EXPECT_EQ(PlayerTimeTexts::bubbleCentre(0, 300), 22);
    EXPECT_EQ(PlayerTimeTexts::bubbleCentre(150, 300), 150);
    EXPECT_EQ(PlayerTimeTexts::bubbleCentre(300, 300), 278);
    EXPECT_EQ(PlayerTimeTexts::bubbleCentre(notANumber, 300), 22);

    // The media's length wins once it is usable; else the note's; else none.
    const struct {
        // A media length is usable when it is finite and above zero. The note's own length has an
        // upper limit too: 1e300 counts as no length and gives 0, where timeText would cap it.
        double player, note, shown;
    } lengths[] = {
        {95.5, 90, 95.5}, {0, 90, 90}, {notANumber, 90, 90}, {inf, 90, 90}, {-3, 90, 90},
        {0, notANumber, 0},      {0, -4, 0},  {0, 1e300, 0},
    };
    for (const auto &c : lengths) {
        EXPECT_EQ(PlayerTimeTexts::shownDuration(c.player, c.note), c.shown) << c.player << ", " << c.note;
    }
}

TEST(CraftsPanelRules, SymbolsFollowTheSlugAndLanguagesTheirFlags) {
    // Matching ignores case, as Translate shows. The mail rule comes before the translate rule,
    // quiz has to be the whole slug because quiz-short gets the fallback, and the fallback is
    // doc.text.
    const struct {
        const char *slug;
        const char *symbol;
    } cases[] = {
        {"email-summary", "envelope"}, {"Translate", "translate"},  {"action-items", "checklist"},
        {"quiz", "questionmark.circle"}, {"quiz-short", "doc.text"}, {"flashcards", "rectangle.on.rectangle.angled"},
        {"summary", "doc.text"},       {"MAIL-translate", "envelope"}, // the first rule wins
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CraftsSidePaneModel::craftTypeSymbol(QString::fromLatin1(c.slug)),
                  QString::fromLatin1(c.symbol))
            << c.slug;
    }

    const auto &languages = CraftsSidePaneModel::defaultLanguages();
    // This check has to be fatal: with a shorter list, index 24 below would read past the end.
    // Adding or sorting languages must keep Spanish at that index.
    ASSERT_EQ(languages.size(), 31);
    EXPECT_EQ(languages[24].name, QStringLiteral("Spanish")) << "the tools model's default";
    // A flag is a pair of regional indicator letters. The code j1 shows that lower case is
    // accepted and that a digit is dropped, which leaves a lone J.
    EXPECT_EQ(CraftsSidePaneModel::flag(QStringLiteral("JP")), QStringLiteral("🇯🇵"));
    EXPECT_EQ(CraftsSidePaneModel::flag(QStringLiteral("j1")), QStringLiteral("🇯"));
    const CraftsSidePaneModel::Language japanese{QStringLiteral("Japanese"), QStringLiteral("ja"),
                                                 QStringLiteral("JP")};
    // With en as the second argument the English name is shown. With ko or fr it is the language's
    // own name, so fr gives Deutsch and not the French word for German.
    EXPECT_EQ(CraftsSidePaneModel::languageTitle(japanese, QStringLiteral("en")), QStringLiteral("Japanese"));
    EXPECT_EQ(CraftsSidePaneModel::languageTitle(japanese, QStringLiteral("ko")), QStringLiteral("日本語"));
    const CraftsSidePaneModel::Language german{QStringLiteral("German"), QStringLiteral("de"),
                                               QStringLiteral("DE")};
    EXPECT_EQ(CraftsSidePaneModel::languageTitle(german, QStringLiteral("fr")), QStringLiteral("Deutsch"));
}

TEST(AttachmentCards, SymbolsByMimeTypeAndTheSizeAndDateLine) {
    // The order of the rules shows in text/x-word: it starts with text/ yet gets doc.text, so the
    // word rule runs before the text rule. A type that matches nothing, such as zip, gets doc.
    const struct {
        const char *mime;
        const char *symbol;
    } cases[] = {
        {"image/png", "photo"},  {"application/pdf", "doc.richtext"}, {"application/msword", "doc.text"},
        {"text/plain", "doc.plaintext"}, {"application/zip", "doc"}, {"text/x-word", "doc.text"},
        {"IMAGE/PNG", "doc"}, // the tests are case-sensitive
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AttachmentsTabModel::iconName(QString::fromLatin1(c.mime)), QString::fromLatin1(c.symbol))
            << c.mime;
    }

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime created(QDate(2026, 3, 4), QTime(12, 0));
    const QString date = english.toString(created.date(), QLocale::ShortFormat);
    // Units step by 1000, so 42'000 bytes are 42 KB. A file with content shows at least 1 KB, as
    // 300 does, while zero and negative sizes read 0 KB.
    const struct {
        qint64 bytes;
        QString size;
    } sizes[] = {
        {0, "0 KB"}, {300, "1 KB"}, {42'000, "42 KB"}, {2'500'000, "2.5 MB"}, {3'200'000'000, "3.2 GB"}, {-5, "0 KB"},
    };
    for (const auto &c : sizes) {
        EXPECT_EQ(AttachmentsTabModel::detailLine(c.bytes, created, english),
                  c.size + QStringLiteral(" · ") + date)
            << c.bytes;
    }
}

TEST(SharePopoverRules, TheMailtoLinkCarriesSubjectThenBodyPercentEncoded) {
    Note note;
    // The title and summary hold characters with a meaning in a URL: a bare & would end the
    // subject early, and a bare % would look like the start of an escape.
    note.setTitle(QStringLiteral("Plan A/B & Q3"));
    note.setSummary(QStringLiteral("Sum = 100%"));
    note.setText(QStringLiteral("Line one\nLine two"));
    const QUrl url = SharePopoverModel::emailUrl(note);
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(url.path().isEmpty());
    const QString query = url.query(QUrl::FullyEncoded);
    EXPECT_TRUE(query.startsWith(QStringLiteral("subject="))) << query.toStdString();
    EXPECT_TRUE(query.contains(QStringLiteral("&body="))) << query.toStdString();
    EXPECT_FALSE(query.contains(QLatin1Char(' ')));
    EXPECT_FALSE(query.contains(QLatin1Char('\n')));
    const QUrlQuery parsed(url);
    // The subject may hold more than the title, so it is just searched for it. The body has to
    // match in full: title, summary and text with a blank line between them.
    EXPECT_TRUE(parsed.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded).contains(note.title()));
    EXPECT_EQ(parsed.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("Plan A/B & Q3\n\nSum = 100%\n\nLine one\nLine two"));
}

TEST(SharePopoverRules, PrintingWritesTheTitleOnTheFirstPage) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    QTemporaryDir dir;
    Note note;
    note.setTitle(QStringLiteral("Quarterly planning"));
    note.setSummary(QString());
    QString longText;
    for (int i = 0; i < 200; ++i) {
        longText += QStringLiteral("Line %1 of the transcript.\n").arg(i);
    }
    note.setText(longText);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("note.pdf")));
    DialogTextPrinter::printText(printer, note.title(), NoteShareModel::printText(note));
    EXPECT_EQ(printer.docName(), note.title());

    // Equal -f and -l give the text of a single page, and - sends it to standard output. The
    // lambda returns a value, so it uses EXPECT: a fatal ASSERT returns without one and would not
    // compile here.
    const auto pageText = [&](int page) {
        QProcess run;
        run.start(pdftotext, {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                              printer.outputFileName(), QStringLiteral("-")});
        EXPECT_TRUE(run.waitForFinished(60000));
        return QString::fromUtf8(run.readAllStandardOutput());
    };
    const QString first = pageText(1);
    EXPECT_TRUE(first.trimmed().startsWith(note.title())) << first.left(200).toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Line 0 of the transcript.")));
    EXPECT_FALSE(pageText(2).trimmed().isEmpty()) << "long notes run on to further pages";
}
