#include "sync/RichTextReader.h"

#include "sync/FlatRtfdPackage.h"
#include "sync/RtfTextExtractor.h"

#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace {

std::optional<QString> utf8Text(const QByteArray &bytes) {
    if (bytes.contains('\0')) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

std::optional<QString> nonEmpty(std::optional<QString> text) {
    if (text && !text->isEmpty()) {
        return text;
    }
    return std::nullopt;
}

std::optional<QString> rtfdText(const QByteArray &bytes) {
    const auto rtf = FlatRtfdPackage::rtfText(bytes);
    return rtf ? RtfTextExtractor::plainText(*rtf) : std::nullopt;
}

// A document that never loads what its HTML names: style sheets, images and
// backgrounds stay empty, whether they point at a local file, a relative path,
// a data: URL or Qt resources. The text of a note is all that is wanted, and a
// path from the server must not make the app read this computer's files.
class ResourcelessDocument : public QTextDocument {
public:
    ResourcelessDocument() {
        // Also keeps an application-wide default provider out of it.
        setResourceProvider([](const QUrl &) { return QVariant(); });
    }

protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

std::optional<QString> htmlText(const QByteArray &bytes) {
    if (bytes.size() > RichTextReader::maxHtmlBytes) {
        return std::nullopt;
    }
    const auto source = utf8Text(bytes);
    if (!source) {
        return std::nullopt;
    }
    ResourcelessDocument document;
    document.setHtml(*source);
    return document.toPlainText();
}

bool isBase64Character(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' ||
           c == u'/';
}

} // namespace

std::optional<QString> RichTextReader::plainTextFromRichText(const QByteArray &bytes) {
    if (auto text = nonEmpty(rtfdText(bytes))) {
        return text;
    }
    if (auto text = nonEmpty(RtfTextExtractor::plainText(bytes))) {
        return text;
    }
    if (auto text = nonEmpty(htmlText(bytes))) {
        return text;
    }
    return nonEmpty(utf8Text(bytes));
}

std::optional<QByteArray> RichTextReader::decodeBase64(const QString &text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    qsizetype padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == u'=') {
        ++padding;
    }
    for (qsizetype i = 0; i < text.size() - padding; ++i) {
        if (!isBase64Character(text[i].unicode())) {
            return std::nullopt;
        }
    }
    return QByteArray::fromBase64(text.toLatin1());
}
