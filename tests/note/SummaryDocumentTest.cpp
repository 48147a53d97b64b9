// The summary card's document: Markdown to escaped rich text, hostile input
// included, and links that open only for http, https and mailto.

#include "note/SummaryDocument.h"

#include "ask_ai/AIResponseText.h"
#include "library/wire/SegmentDTO.h"
#include "note/TranscriptRowsModel.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Every href of the document.
QStringList hrefs(const QString &html) {
    // Gives back what stands between the opening quote of each href and the next double quote, in
    // document order. Repeats are kept and entities are left as they are, so an ampersand in an
    // address is compared in its escaped form.
    QStringList found;
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    for (auto it = href.globalMatch(html); it.hasNext();) {
        found.append(it.next().captured(1));
    }
    return found;
}

// The element names the document uses.
QStringList tags(const QString &html) {
    // Collects each opening element name once, in lower case. The pattern wants a letter straight
    // after the angle bracket, so closing tags are passed over, and so is escaped text, whose
    // bracket is already an entity.
    QStringList found;
    static const QRegularExpression tag(QStringLiteral("<([a-zA-Z][a-zA-Z0-9]*)"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QString name = it.next().captured(1).toLower();
        if (!found.contains(name)) {
            found.append(name);
        }
    }
    return found;
}

// Runs each Markdown sample through SummaryDocument::toHtml and checks four things: pieces that
// must appear, pieces that must not, the exact list of link addresses, and that no element outside
// the allowed list came out. The last two checks run for every row, also where a row leaves its
// lists empty.
TEST(SummaryDocumentTest, MarkdownBecomesAnEscapedDocument) {
    // img, script and table are not in this list, so one of them coming through unescaped fails
    // the element check even where a row names nothing under absent.
    const QStringList allowedTags = {QStringLiteral("p"),  QStringLiteral("span"), QStringLiteral("b"),
                                     QStringLiteral("i"),  QStringLiteral("s"),    QStringLiteral("code"),
                                     QStringLiteral("a"),  QStringLiteral("br"),   QStringLiteral("ul"),
                                     QStringLiteral("ol"), QStringLiteral("li"),   QStringLiteral("pre")};
    // contains and absent are matched as plain substrings of the HTML, so typed angle brackets and
    // ampersands appear there as entities. links is compared as a whole list: an empty one states
    // that the sample yields no href at all.
    const struct {
        const char *name;
        QString markdown;
        QStringList contains;
        QStringList absent;
        QStringList links;
    } cases[] = {
        {"heading, list and emphasis",
         QStringLiteral("## Decisions\n- Ship **beta** on *Friday*\n- Review\n\n1. First\n2. Second"),
         {QStringLiteral("font-weight:600\">"), QStringLiteral("Decisions"), QStringLiteral("<ul><li>"),
          QStringLiteral("<b>beta</b>"), QStringLiteral("<i>Friday</i>"), QStringLiteral("<ol><li>"),
          QStringLiteral("Second")},
         {QStringLiteral("##"), QStringLiteral("**")},
         {}},
        {"allowed links",
         QStringLiteral("See [notes](https://example.com/a?b=1&c=2), [plain](http://example.com) and "
                        "[mail](mailto:ana@example.com)"),
         {QStringLiteral(">notes</"), QStringLiteral("&amp;c=2")},
         {},
         {QStringLiteral("https://example.com/a?b=1&amp;c=2"), QStringLiteral("http://example.com"),
          QStringLiteral("mailto:ana@example.com")}},
        {"script stays text",
         QStringLiteral("<script>alert('x')</script> after"),
         {QStringLiteral("&lt;script&gt;alert('x')&lt;/script&gt; after")},
         {QStringLiteral("<script")},
         {}},
        {"raw image tag stays text",
         QStringLiteral("<img src=file:///etc/passwd onerror=alert(1)>"),
         {QStringLiteral("&lt;img src=file:///etc/passwd onerror=alert(1)&gt;")},
         {QStringLiteral("<img")},
         {}},
        {"markdown image gives its alt text",
         QStringLiteral("![secret](file:///etc/passwd) end"),
         {QStringLiteral("secret")},
         {QStringLiteral("<img"), QStringLiteral("(file:")},
         {}},
        {"file link gives its text",
         QStringLiteral("[x](file:///etc/passwd)"),
         {QStringLiteral(">x<")},
         {},
         {}},
        {"javascript link is no link",
         QStringLiteral("[x](javascript:alert(1))"),
         {},
         {QStringLiteral("href")},
         {}},
        {"javascript link gives its text",
         QStringLiteral("[x](javascript:void)"),
         {QStringLiteral(">x<")},
         {QStringLiteral("javascript")},
         {}},
        {"data link gives its text",
         QStringLiteral("[x](data:text/html,<b>hi</b>)"),
         {QStringLiteral(">x")},
         {QStringLiteral("<b>hi")},
         {}},
        {"quote in an address cannot leave the attribute",
         QStringLiteral("[x](https://example.com/\"onmouseover=\"alert(1))"),
         {},
         {QStringLiteral("\" onmouseover")},
         {}},
        {"unclosed markers stay as typed",
         QStringLiteral("**bold *it _under `code [link](https://a"),
         {QStringLiteral("**bold *it _under `code [link](https://a")},
         {QStringLiteral("<b>")},
         {}},
        {"entities are not read",
         QStringLiteral("&lt;b&gt; &amp;"),
         {QStringLiteral("&amp;lt;b&amp;gt; &amp;amp;")},
         {},
         {}},
        {"code block is plain",
         QStringLiteral("```\n<b>x</b>\n```"),
         {QStringLiteral("<pre>&lt;b&gt;x&lt;/b&gt;</pre>")},
         {},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString html = SummaryDocument::toHtml(c.markdown);
        for (const QString &piece : c.contains) {
            EXPECT_TRUE(html.contains(piece)) << piece.toStdString() << "\n in " << html.toStdString();
        }
        for (const QString &piece : c.absent) {
            EXPECT_FALSE(html.contains(piece)) << piece.toStdString() << "\n in " << html.toStdString();
        }
        // Order and number count here, so one extra link fails the row even when the expected ones
        // are present.
        EXPECT_EQ(hrefs(html), c.links) << html.toStdString();
        for (const QString &tag : tags(html)) {
            EXPECT_TRUE(allowedTags.contains(tag)) << tag.toStdString();
        }
    }
}

TEST(SummaryDocumentTest, LongAndDeeplyNestedTextsRenderWhole) {
    QString longText;
    // Each line has 64 characters. 312 lines give 19968, still under the limit, so the loop ends
    // with 313 lines and 20032 characters.
    while (longText.size() < 20000) {
        longText += QStringLiteral("- item with **bold** and <i>raw</i> [link](https://example.com)\n");
    }
    const QString html = SummaryDocument::toHtml(longText);
    // One list item per newline, 313 here. Text that was cut short or lines that were merged would
    // give fewer.
    EXPECT_EQ(html.count(QStringLiteral("<li>")), longText.count(u'\n'));
    EXPECT_FALSE(html.contains(QStringLiteral("<i>raw")));

    // Nesting beyond what is read comes back as the plain text.
    const QString nested = QString(QStringLiteral("*")).repeated(5000) + QStringLiteral("x") +
                           QString(QStringLiteral("*")).repeated(5000);
    const QString nestedHtml = SummaryDocument::toHtml(nested);
    EXPECT_TRUE(nestedHtml.contains(QStringLiteral("x")));
    EXPECT_FALSE(nestedHtml.contains(QStringLiteral("<i>")));
}

TEST(SummaryDocumentTest, OnlyWebAndMailLinksOpen) {
    QStringList opened;
    // The callback records the address and reports success. It keeps a reference to opened, which
    // is declared before the document and so outlives it.
    SummaryDocument document([&opened](const QString &address) {
        opened.append(address);
        return true;
    });
    document.setMarkdown(QStringLiteral("**x** [a](https://a.example) <a href=x>"));
    // The colour is set after the text, and the HTML read below must already carry it: QColor(1,
    // 2, 3) is written as #010203. No second setMarkdown is needed for that.
    document.setLinkColor(QColor(1, 2, 3));
    // Exactly one match, from the Markdown link. The raw anchor typed at the end of the same text
    // must not become a second one.
    EXPECT_EQ(document.html().count(QStringLiteral("<a style=\"color:#010203\" href=\"https://a.example\">")),
              1);
    EXPECT_TRUE(document.html().contains(QStringLiteral("&lt;a href=x&gt;")));
    const struct {
        const char *address;
        bool opens;
    } cases[] = {
        {"https://example.com/page", true}, {"http://example.com", true},   {"mailto:a@example.com", true},
        {"file:///etc/passwd", false},      {"javascript:alert(1)", false}, {"ftp://example.com", false},
        {"data:text/html,hi", false},       {"/usr/bin/xterm", false},      {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        opened.clear();
        EXPECT_EQ(document.openLink(QString::fromUtf8(c.address)), c.opens);
        // The return value alone would not show that a refused address stayed away from the
        // callback, but the record does. An accepted address must reach it once, not twice.
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
    }
}

} // namespace

namespace {

// A rich text document that records every resource (image, style sheet) its
// layout asks for instead of loading it.
class RecordingDocument : public QTextDocument {
public:
    QList<QUrl> asked;

protected:
    // QTextDocument calls this for a resource it does not hold yet, so images and style sheets end
    // up in the same list whatever their type. The invalid QVariant tells it that nothing was
    // found, and no address is contacted.
    QVariant loadResource(int type, const QUrl &name) override {
        Q_UNUSED(type)
        asked.append(name);
        return {};
    }
};

} // namespace

// Each rich document the app builds (the summary, an answer's blocks, a
// transcript passage with a marked word) keeps hostile data as text: laid out
// as rich text it asks for no resource, holds no image and reads as written.
TEST(SummaryDocumentTest, BuiltDocumentsNeverLoadAResource) {
    const QStringList hostile{
        QStringLiteral("<img src=\"http://127.0.0.1:9/pixel.png\">"),
        QStringLiteral("![pixel](http://127.0.0.1:9/pixel.png)"),
        QStringLiteral("<http://127.0.0.1:9/pixel.png>"),
        QStringLiteral("[<img src=http://127.0.0.1:9/a.png>](https://example.com)"),
        QStringLiteral("<link rel=stylesheet href=\"http://127.0.0.1:9/s.css\"> a<b and b>c <br> &amp;"),
        QStringLiteral("<table background=\"http://127.0.0.1:9/bg.png\"><tr><td>x</td></tr></table>"),
        QStringLiteral("`<img src=http://127.0.0.1:9/code.png>`"),
    };
    for (const QString &data : hostile) {
        SCOPED_TRACE(data.toStdString());
        // The data goes in alone with a valid colour, then inside a heading and a list item with
        // an invalid one, because escaping has to hold in each of these places.
        QStringList documents{SummaryDocument::toHtml(data, 18, QColor(Qt::blue)),
                              SummaryDocument::toHtml(
                                  QStringLiteral("# ") + data + QStringLiteral("\n- ") + data, 18, QColor())};
        for (const AIResponsePart &part :
             AIResponseText(data + QStringLiteral("\n\n- ") + data, 15).parts({QStringLiteral("#0000ff"), {}, {}})) {
            documents.append(part.html);
        }
        SegmentDTO passage;
        passage.text = data;
        // Position -1 marks nothing, and without words the passage is built from the text itself.
        documents.append(TranscriptRowsModel::segmentHtml(passage, -1, QColor()));
        WordDTO word;
        word.text = data;
        word.start = 0;
        word.end = 1000;
        passage.words = QList<WordDTO>{word};
        // Now the passage is built from its words. 500 lies between the word's start of 0 and its
        // end of 1000, so the hostile word also passes through the marked span.
        documents.append(TranscriptRowsModel::segmentHtml(passage, 500, QColor(Qt::yellow)));
        for (const QString &html : documents) {
            if (html.isEmpty()) {
                continue;
            }
            // A new document for each HTML starts with an empty record, and no resource kept from
            // an earlier one can hide a request.
            RecordingDocument document;
            document.setHtml(html);
            // Layout is put off until something needs it. Asking for the size forces it, and with
            // it the requests for images; without this line the record could stay empty for the
            // wrong reason.
            document.documentLayout()->documentSize();
            EXPECT_EQ(document.asked, QList<QUrl>()) << html.toStdString();
            EXPECT_FALSE(html.contains(QStringLiteral("<img"), Qt::CaseInsensitive)) << html.toStdString();
            bool image = false;
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    // A parsed image sits in its block as a fragment with an image format, so
                    // walking the fragments finds one even if its resource was never asked for.
                    image = image || it.fragment().charFormat().isImageFormat();
                }
            }
            EXPECT_FALSE(image) << html.toStdString();
        }
    }
}
