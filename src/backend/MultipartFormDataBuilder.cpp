/*
 * Writes a form body part by part into one buffer. The add methods check and escape their header
 * texts first, then append the delimiter, the part headers, a blank line and the content. The
 * boundary is drawn once in the constructor, so contentType() agrees with the delimiters in the
 * body. finalize() is called once and last, since it appends to the same buffer.
 */
#include "MultipartFormDataBuilder.h"

#include "backend/APIError.h"
#include "backend/HeaderProvider.h"

namespace {

const QByteArray crlf = QByteArrayLiteral("\r\n");

bool isControl(char byte) {
    // Plain char may be signed: without the cast, UTF-8 bytes such as 0xC3 would be negative and
    // count as controls.
    const auto code = static_cast<unsigned char>(byte);
    return code < 0x20 || code == 0x7F;
}

void rejectControls(const QByteArray &text) {
    for (const char byte : text) {
        if (isControl(byte)) {
            throw APIError(APIError::Kind::serializationError);
        }
    }
}

} // namespace

MultipartFormDataBuilder::MultipartFormDataBuilder() : m_boundary(HeaderProvider::newUUID()) {}

QString MultipartFormDataBuilder::contentType() const {
    return QStringLiteral("multipart/form-data; boundary=") + m_boundary;
}

// Works byte by byte on the UTF-8 form: a"b becomes a%22b, a tab throws, and a percent sign
// already in the text stays as it is.
QByteArray MultipartFormDataBuilder::quotedParameter(const QString &value) {
    QByteArray out;
    const QByteArray utf8 = value.toUtf8();
    out.reserve(utf8.size());
    for (const char byte : utf8) {
        switch (byte) {
        case '"':
            out += "%22";
            break;
        case '\r':
            out += "%0D";
            break;
        case '\n':
            out += "%0A";
            break;
        default:
            if (isControl(byte)) {
                throw APIError(APIError::Kind::serializationError);
            }
            out += byte;
        }
    }
    return out;
}

void MultipartFormDataBuilder::appendDelimiter() {
    m_body += "--" + m_boundary.toUtf8() + crlf;
}

void MultipartFormDataBuilder::addField(const QString &name, const QString &value) {
    // Done before the delimiter is written, so a throw leaves no half-written part in the body.
    const QByteArray quotedName = quotedParameter(name);
    appendDelimiter();
    m_body += "Content-Disposition: form-data; name=\"" + quotedName + '"' + crlf;
    m_body += crlf;
    m_body += value.toUtf8() + crlf;
}

void MultipartFormDataBuilder::addField(const QString &name, qint64 value) {
    addField(name, QString::number(value));
}

void MultipartFormDataBuilder::addFile(const QString &name, const QString &fileName, const QString &mimeType,
                                       const QByteArray &fileData) {
    const QByteArray quotedName = quotedParameter(name);
    const QByteArray quotedFileName = quotedParameter(fileName);
    const QByteArray type = mimeType.toUtf8();
    // The type stands in its header unquoted and unescaped, where a line break would start a new
    // header line; so CR and LF throw here too.
    rejectControls(type);
    appendDelimiter();
    m_body += "Content-Disposition: form-data; name=\"" + quotedName + "\"; filename=\"" + quotedFileName +
              '"' + crlf;
    m_body += "Content-Type: " + type + crlf;
    // The blank line ends the part headers. The CR LF after the data belongs to the next
    // delimiter, not to the file, and an empty file gets both as well.
    m_body += crlf;
    m_body += fileData;
    m_body += crlf;
}

QByteArray MultipartFormDataBuilder::finalize() {
    // The trailing "--" marks the end of the form; a part added later would land behind it.
    m_body += "--" + m_boundary.toUtf8() + "--" + crlf;
    return m_body;
}
