// Plain text out of RTF, flat RTFD packages, HTML and UTF-8, and strict Base64.

#include "sync/RichTextReader.h"
#include "RichTextSamples.h"
#include "sync/FlatRtfdPackage.h"
#include "sync/RtfTextExtractor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Reports whether anything in one folder was opened between construction and
// openedSince(): the folder's files stand for whatever a document might name.
class OpenWatch {
public:
    // The descriptor does not block, so reading it with no event waiting returns at once. The
    // watch covers the entries directly in the folder and not those of subfolders.
    explicit OpenWatch(const QString &folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0) {
            m_ok = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS) >= 0;
        }
    }
    ~OpenWatch() {
        // A failed inotify_init1 leaves -1, so there is nothing to close. Closing a valid
        // descriptor also removes its watch.
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool ok() const { return m_ok; }
    // Any byte read means at least one event. An empty queue and a failed read both give false, so
    // the answer is only worth something after ok() returned true. Reading also takes the events
    // out of the queue.
    bool openedSince() const {
        // The kernel writes inotify_event records into the buffer, hence the alignment. It must
        // hold at least one record with its file name, or the read would fail and look like
        // silence.
        alignas(inotify_event) char buffer[4096];
        return ::read(m_fd, buffer, sizeof buffer) > 0;
    }

private:
    int m_fd;
    bool m_ok = false;
};

} // namespace

TEST(RtfTextExtractor, VisibleTextOfTheDocument) {
    const struct {
        const char *name;
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"paragraphs", "{\\rtf1\\ansi First\\par Second\\line Third}", "First\nSecond\nThird"},
        {"tables and styles hidden",
         "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2761{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}"
         "{\\colortbl;\\red255\\green255\\blue255;}{\\*\\expandedcolortbl;;}"
         "\\pard\\tx560\\pardirnatural\\partightenfactor0\\f0\\fs24 \\cf0 Hello}",
         "Hello"},
        {"code page bytes", "{\\rtf1\\ansi\\ansicpg1252 Caf\\'e9 \\'80 \x93q\x94}",
         "Caf\u00e9 \u20ac \u201cq\u201d"},
        {"utf-8 code page", "{\\rtf1\\ansi\\ansicpg65001 \\'c3\\'a9t\\'c3\\'a9}", "\u00e9t\u00e9"},
        {"unicode with fallback", "{\\rtf1 a\\u8364?b\\uc2\\u8364\\'80\\'80c}", "a\u20acb\u20acc"},
        {"fallback count per group", "{\\rtf1 {\\uc0\\u8226 x}\\u8226?y}", "\u2022x\u2022y"},
        {"surrogate pair", "{\\rtf1 \\uc0\\u-10179\\u-8704 !}", "\U0001F600!"},
        {"escapes and symbols", "{\\rtf1 a\\{b\\}c\\\\d\\~e\\-f\\tab g\\emdash}",
         "a{b}c\\d\u00a0ef\tg\u2014"},
        {"field result shown, instruction hidden",
         "{\\rtf1 see {\\field{\\*\\fldinst{HYPERLINK \"https://x.example\"}}{\\fldrslt link}}.}",
         "see link."},
        {"attachment left out", "{\\rtf1 Before {{\\NeXTGraphic pic.png \\width40\n}\xac}after}",
         "Before after"},
        {"binary data skipped", "{\\rtf1 a{\\*\\blipuid 00}\\bin4 }}{}b}", "ab"},
        {"list markers kept", "{\\rtf1 {\\listtext\t\\uc0\\u8226 \t}Item\\par}", "\t\u2022\tItem\n"},
        {"unclosed document", "{\\rtf1 cut off", "cut off"},
        {"text after the document ignored", "{\\rtf1 in} out", "in"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RtfTextExtractor::plainText(c.rtf), c.text) << c.name;
    }
    // No value means that the input is not RTF, which differs from RTF without text. The header
    // must be the very first bytes; even one leading blank is refused.
    EXPECT_EQ(RtfTextExtractor::plainText("Hello"), std::nullopt);
    EXPECT_EQ(RtfTextExtractor::plainText(" {\\rtf1 x}"), std::nullopt);
}

TEST(FlatRtfdPackage, FindsTheDocumentAndRefusesBrokenPackages) {
    using namespace RichTextSamples;
    const QByteArray rtf = "{\\rtf1 Packaged}";
    // The document comes back byte for byte as RTF; turning it into text is a separate step.
    EXPECT_EQ(FlatRtfdPackage::rtfText(packageWithPicture(rtf)), rtf);
    EXPECT_EQ(FlatRtfdPackage::rtfText(flatPackage({{"TXT.rtf", rtf}}, true)), rtf);

    const QByteArray good = flatPackage({{"TXT.rtf", rtf}});
    QByteArray hugeCount = good;
    // With both outer bytes of the field raised, the count is far beyond the data whichever end is
    // read as the high one.
    hugeCount[12] = '\xff';
    hugeCount[15] = '\x7f';
    QByteArray hugeLength = good;
    // The document is the last thing in the package, so the four bytes right before it are its
    // length. The changed byte makes it claim at least 255 bytes where only 16 follow.
    hugeLength[hugeLength.size() - rtf.size() - 4] = '\xff';
    const struct {
        const char *name;
        QByteArray bytes;
    } broken[] = {
        {"no document file", flatPackage({{"image.png", "png"}})},
        {"truncated", good.left(good.size() - 3)},
        {"count beyond the data", hugeCount},
        {"length beyond the entry", hugeLength},
        {"not a package", "{\\rtf1 plain}"},
        {"empty", QByteArray()},
    };
    for (const auto &b : broken) {
        // A damaged package yields nothing at all, never the part of the document that could still
        // be read.
        EXPECT_EQ(FlatRtfdPackage::rtfText(b.bytes), std::nullopt) << b.name;
    }
}

// Each format is tried in turn, and one that gives no text passes the bytes on. Markup that shows
// nothing, such as "<b></b>", therefore ends up as plain text, whereas a package with an empty
// document finds no later reader either. Plain text has to be valid UTF-8 without a zero byte; the
// explicit length 3 keeps that byte in the sample.
TEST(RichTextReader, ReadsPackageThenRtfThenHtmlThenPlainText) {
    const struct {
        const char *name;
        QByteArray bytes;
        std::optional<QString> text;
    } cases[] = {
        {"package", RichTextSamples::packageWithPicture("{\\rtf1 From the package}"), "From the package"},
        {"package with empty text falls through to nothing readable",
         RichTextSamples::flatPackage({{"TXT.rtf", "{\\rtf1 }"}}), std::nullopt},
        {"rtf", "{\\rtf1 From rtf}", "From rtf"},
        {"html", "<html><body><p>From <i>html</i> &amp; more</p></body></html>", "From html & more"},
        {"html that shows nothing gives its source", "<b></b>", "<b></b>"},
        {"plain words", "just words", "just words"},
        {"invalid utf-8", "\xff\xfe\xfd", std::nullopt},
        {"binary", QByteArray("a\0b", 3), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RichTextReader::plainTextFromRichText(c.bytes), c.text) << c.name;
    }
}

// Strictness matters because callers use a failed decode to tell bare text from encoded text. It
// cannot separate the two in every case: "word" has four letters of the alphabet and decodes to
// three bytes. An empty text is valid and gives empty bytes, not a missing value.
TEST(RichTextReader, Base64IsStrict) {
    const struct {
        QString text;
        std::optional<QByteArray> bytes;
    } cases[] = {
        {"aGVsbG8=", QByteArray("hello")},
        {"aGk=", QByteArray("hi")},
        {"aGVsbG8h", QByteArray("hello!")},
        {"", QByteArray()},
        {"aGVsbG8", std::nullopt},    // unpadded
        {"aGVs\nbG8=", std::nullopt}, // line break
        {"aGVs bG8=", std::nullopt},  // space
        {"aGVsbG8-", std::nullopt},   // URL alphabet
        {"aG=sbG8=", std::nullopt},   // padding inside
        {"word", QByteArray::fromBase64("word")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RichTextReader::decodeBase64(c.text), c.bytes) << c.text.toStdString();
    }
}

TEST(RichTextReader, HtmlNeverLoadsWhatItNames) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray css = "p { color: red; }";
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    // The files have to exist, because opening a missing file raises no event and a load attempt
    // would go unnoticed.
    for (const char *name : {"imported.css", "relative.css", "background.png", "table.png"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(name).endsWith(".css") ? css : png);
    }
    // Encoded as a file URL without a closing slash, which is why the samples add "/" before each
    // name.
    const QByteArray folder = QUrl::fromLocalFile(dir.path()).toEncoded();
    const struct {
        const char *name;
        QByteArray html;
    } cases[] = {
        {"style import of a file URL",
         "<html><head><style>@import url(" + folder + "/imported.css);</style></head><body><p>Kept</p></body></html>"},
        {"background-image in a style attribute",
         "<p style=\"background-image:url(" + folder + "/background.png)\">Kept</p>"},
        {"table background", "<table background=\"" + folder + "/table.png\"><tr><td>Kept</td></tr></table>"},
        {"relative import", "<style>@import url(relative.css);</style><p>Kept</p>"},
        {"image", "<p>Kept<img src=\"" + folder + "/table.png\"></p>"},
    };
    // Relative names resolve against the working folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new watch for each case starts with an empty queue, so neither the writing of the
        // files above nor an earlier case can be mistaken for a load.
        OpenWatch watch(dir.path());
        // A watch that could not be set up would report no opened file and let the check below
        // pass for nothing.
        ASSERT_TRUE(watch.ok());
        const auto text = RichTextReader::plainTextFromRichText(c.html);
        EXPECT_FALSE(watch.openedSince());
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(text->contains(QStringLiteral("Kept"))) << text->toStdString();
        // A remaining "<" would mean that the source came back unparsed, in which case the absence
        // of loads would prove nothing about the HTML path.
        EXPECT_FALSE(text->contains(QLatin1Char('<'))) << text->toStdString();
    }
    // The working folder belongs to the whole process, and this one is deleted when the test ends,
    // so later tests must not be left in it.
    QDir::setCurrent(previous);
}

TEST(RichTextReader, HtmlPastTheCapIsNotParsed) {
    const QByteArray open = "<p>";
    // The opening tag is three bytes long, so the total is exactly maxHtmlBytes: the cap itself is
    // still parsed, and the tag is gone from the result.
    const QByteArray fits = open + QByteArray(RichTextReader::maxHtmlBytes - open.size(), 'a');
    EXPECT_EQ(RichTextReader::plainTextFromRichText(fits), QString(fits.mid(open.size())));
    // One byte more and the markup is left as it came: the reader does not
    // hand a document of any size to the HTML parser.
    const QByteArray over = fits + 'a';
    // The result still begins with "<p>", which shows that the text was passed through and neither
    // parsed nor cut to the cap.
    EXPECT_EQ(RichTextReader::plainTextFromRichText(over), QString::fromLatin1(over));
}
