#pragma once

#include <QByteArray>
#include <QString>
#include <concepts>

// Builds a multipart/form-data body in memory: text fields and files, one
// part each, in call order, closed by finalize(). Every line ends in CR LF;
// there is no preamble, no epilogue and no charset parameter. One builder per
// request: the boundary is a new upper-case UUID.
//
// Names and file names go into the part's header inside quotation marks, so
// '"', CR and LF in them are written as %22, %0D and %0A; any other control
// character (there, or in a media type) throws APIError::serializationError,
// since it could only corrupt the part header. Values and file bytes are
// written unchanged.
class MultipartFormDataBuilder {
public:
    MultipartFormDataBuilder();

    const QString &boundary() const { return m_boundary; }
    // "multipart/form-data; boundary=<boundary>", unquoted.
    QString contentType() const;

    void addField(const QString &name, const QString &value);
    // Written in decimal.
    void addField(const QString &name, qint64 value);
    // Written as "true" or "false". (A template, so that text literals never
    // convert to bool.)
    template <std::same_as<bool> Bool> void addField(const QString &name, Bool value) {
        addField(name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }

    void addFile(const QString &name, const QString &fileName, const QString &mimeType,
                 const QByteArray &fileData);

    // Appends the closing delimiter and returns the whole body.
    QByteArray finalize();

    const QByteArray &body() const { return m_body; }

    // A name or file name as written between the quotation marks.
    static QByteArray quotedParameter(const QString &value);

private:
    void appendDelimiter();

    QString m_boundary;
    QByteArray m_body;
};
