/*
 * Pins the exact bytes that MultipartFormDataBuilder produces for form fields and files. Each add
 * call appends a complete part to the body, and finalize adds the closing delimiter. The tests
 * compare whole bodies where the layout matters, and count line breaks and delimiters where a
 * hostile name could add header lines or parts. Header text is either percent-encoded or rejected
 * with an APIError, while part contents pass through untouched.
 */
#include "backend/APIError.h"
#include "backend/MultipartFormDataBuilder.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A part opens with two dashes and the boundary. The closing delimiter starts with the same bytes
// and adds two more dashes, so a search for this text finds it as well.
QByteArray delimiter(const MultipartFormDataBuilder &builder) {
    return "--" + builder.boundary().toUtf8();
}

} // namespace

TEST(MultipartFormDataBuilder, AnEmptyFormIsTheClosingDelimiterAlone) {
    MultipartFormDataBuilder builder;
    // The boundary is an uppercase UUID without braces: 8 + 3 * 5 + 1 + 12 = 36 characters.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(builder.boundary())
                    .hasMatch());
    EXPECT_EQ(builder.contentType(), QStringLiteral("multipart/form-data; boundary=") + builder.boundary());
    const QByteArray body = builder.finalize();
    EXPECT_EQ(body, delimiter(builder) + "--\r\n");
    // 2 dashes + 36 boundary characters + 2 dashes + CRLF = 42 bytes.
    EXPECT_EQ(body.size(), 42);
    EXPECT_NE(MultipartFormDataBuilder().boundary(), builder.boundary());
}

TEST(MultipartFormDataBuilder, PartsFollowEachOtherInCallOrderWithTheExactLayout) {
    MultipartFormDataBuilder builder;
    // The explicit length is needed because the data starts with a NUL, where a C-string
    // constructor would stop. The 23 bytes are the 22 written here plus the literal's terminating
    // NUL. The line breaks, the dashes and the non-UTF-8 byte 0xFF must all come through
    // unchanged.
    const QByteArray contents("\x00\r\n--not-a-boundary\r\n\xff", 23);
    builder.addField(QStringLiteral("type"), QStringLiteral("AUDIO"));
    builder.addFile(QStringLiteral("file"), QStringLiteral("Meeting notes ü.m4a"),
                    QStringLiteral("audio/mpeg"), contents);
    // Numbers and booleans become text: 42 is written as "42" and true as "true", not "1".
    builder.addField(QStringLiteral("count"), 42);
    builder.addField(QStringLiteral("flag"), true);
    // An empty value still produces a part: its headers, the blank line and then the CRLF that
    // ends the part. The empty file below follows the same rule.
    builder.addField(QStringLiteral("empty"), QString());
    builder.addFile(QStringLiteral("blank"), QStringLiteral("e.txt"), QStringLiteral("text/plain"), {});
    // The boundary differs from builder to builder, so the expected body has to be assembled
    // around this builder's own delimiter.
    const QByteArray d = delimiter(builder);
    const QByteArray expected = d +
                                "\r\n"
                                "Content-Disposition: form-data; name=\"type\"\r\n"
                                "\r\n"
                                "AUDIO\r\n" +
                                d +
                                "\r\n"
                                "Content-Disposition: form-data; name=\"file\"; filename=\"Meeting notes " +
                                QStringLiteral("ü").toUtf8() +
                                ".m4a\"\r\n"
                                "Content-Type: audio/mpeg\r\n"
                                "\r\n" +
                                contents + "\r\n" + d +
                                "\r\n"
                                "Content-Disposition: form-data; name=\"count\"\r\n"
                                "\r\n"
                                "42\r\n" +
                                d +
                                "\r\n"
                                "Content-Disposition: form-data; name=\"flag\"\r\n"
                                "\r\n"
                                "true\r\n" +
                                d +
                                "\r\n"
                                "Content-Disposition: form-data; name=\"empty\"\r\n"
                                "\r\n"
                                "\r\n" +
                                d +
                                "\r\n"
                                "Content-Disposition: form-data; name=\"blank\"; filename=\"e.txt\"\r\n"
                                "Content-Type: text/plain\r\n"
                                "\r\n"
                                "\r\n" +
                                d + "--\r\n";
    EXPECT_EQ(builder.finalize(), expected);
}

TEST(MultipartFormDataBuilder, UserChosenNamesCannotBreakThePartHeader) {
    struct Case {
        QString fileName;
        QByteArray written; // nullopt-like: empty means rejected
    };
    // A quote, CR and LF become %22, %0D and %0A, since each could end the quoted name or the
    // header line. A percent sign is left alone, so a name that already contains %22 looks the
    // same as one with an encoded quote. Tab, NUL and DEL have no encoding here and are refused.
    const QList<Case> cases = {
        {QStringLiteral("plain; name.pdf"), "plain; name.pdf"},
        {QStringLiteral("a\"b.pdf"), "a%22b.pdf"},
        {QStringLiteral("x\"\r\nContent-Type: text/html\r\n\r\n<b>.pdf"),
         "x%22%0D%0AContent-Type: text/html%0D%0A%0D%0A<b>.pdf"},
        {QStringLiteral("%22 stays.pdf"), "%22 stays.pdf"},
        {QStringLiteral("tab\there.pdf"), {}},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral(".pdf"), {}},
        {QStringLiteral("del\x7f.pdf"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        MultipartFormDataBuilder builder;
        builder.addField(QStringLiteral("type"), QStringLiteral("AUDIO"));
        // The field added first makes this snapshot non-empty, so the comparison after a rejection
        // also shows that earlier parts survive.
        const QByteArray before = builder.body();
        if (c.written.isEmpty()) {
            try {
                builder.addFile(QStringLiteral("file"), c.fileName, QStringLiteral("audio/mpeg"), "x");
                ADD_FAILURE() << "accepted";
            } catch (const APIError &error) {
                EXPECT_EQ(error.kind(), APIError::Kind::serializationError);
            }
            EXPECT_EQ(builder.body(), before); // nothing half-written
            continue;
        }
        // The same text serves as field name and file name, so one call checks the encoding in
        // both places.
        builder.addFile(c.fileName, c.fileName, QStringLiteral("audio/mpeg"), "x");
        const QByteArray body = builder.finalize();
        // Exactly the expected header lines, and still exactly two parts.
        EXPECT_TRUE(body.contains("Content-Disposition: form-data; name=\"" + c.written + "\"; filename=\"" +
                                  c.written + "\"\r\nContent-Type: audio/mpeg\r\n\r\nx\r\n"));
        // The field part has 4 line breaks (delimiter, disposition, blank line, value), the file
        // part 5 because of its Content-Type line, and the closing delimiter 1. A raw CRLF from
        // the name would raise the total above 10.
        EXPECT_EQ(body.count("\r\n"), 10);
        // Two opening delimiters plus the closing one, which contains the same text.
        EXPECT_EQ(body.count(delimiter(builder)), 3);
    }

    MultipartFormDataBuilder builder;
    // Unlike a file name, a content type with a line break is refused rather than encoded.
    EXPECT_THROW(builder.addFile(QStringLiteral("file"), QStringLiteral("a.bin"),
                                 QStringLiteral("text/plain\r\nX-Injected: 1"), "x"),
                 APIError);
    EXPECT_THROW(builder.addField(QStringLiteral("a\x01"), QStringLiteral("v")), APIError);
    // A value is content, not header: written as given.
    builder.addField(QStringLiteral("note"), QStringLiteral("line\r\n\"quoted\""));
    // The leading CRLF pair is the end of the part's headers, and the final CRLF closes the part.
    // The value's own line break and quotes lie between them, unescaped.
    EXPECT_TRUE(builder.body().endsWith("\r\n\r\nline\r\n\"quoted\"\r\n"));
}
