// Plain text out of RTF, flat RTFD packages, HTML and UTF-8, and strict Base64.

#include "sync/RichTextReader.h"
#include "RichTextSamples.h"
#include "sync/FlatRtfdPackage.h"
#include "sync/RtfTextExtractor.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(RtfTextExtractor::plainText("Hello"), std::nullopt);
    EXPECT_EQ(RtfTextExtractor::plainText(" {\\rtf1 x}"), std::nullopt);
}

TEST(FlatRtfdPackage, FindsTheDocumentAndRefusesBrokenPackages) {
    using namespace RichTextSamples;
    const QByteArray rtf = "{\\rtf1 Packaged}";
    EXPECT_EQ(FlatRtfdPackage::rtfText(packageWithPicture(rtf)), rtf);
    EXPECT_EQ(FlatRtfdPackage::rtfText(flatPackage({{"TXT.rtf", rtf}}, true)), rtf);

    const QByteArray good = flatPackage({{"TXT.rtf", rtf}});
    QByteArray hugeCount = good;
    hugeCount[12] = '\xff';
    hugeCount[15] = '\x7f';
    QByteArray hugeLength = good;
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
        EXPECT_EQ(FlatRtfdPackage::rtfText(b.bytes), std::nullopt) << b.name;
    }
}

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
