#pragma once

#include "platform/core/ShownText.h"

#include <QObject>
#include <QQmlEngine>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class PdfPages;

// What the preview of a file on this computer shows, decided by the file's
// content (not its name or the sender's type): an image, the pages of a PDF,
// plain text, or, for anything else, the offer to show the file in its
// folder. Nothing is handed to another program to open. A PDF is read by
// the document module, opened at the first PDF preview. Main thread.
class AttachmentPreviewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root model for a downloaded attachment")
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    Q_PROPERTY(QUrl imageSource READ imageSource CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(bool textCut READ textCut CONSTANT)
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    enum class Kind { image, pdf, text, other };

    static constexpr qint64 maxTextBytes = 1024 * 1024;
    static constexpr qint64 maxImagePixels = 64LL * 1024 * 1024;

    // `reveal` shows a file in its folder (the desktop's file manager when empty).
    AttachmentPreviewModel(QString path, QString title, std::function<void(const QString &)> reveal = {},
                           QObject *parent = nullptr);
    ~AttachmentPreviewModel() override;

    static Kind kindOf(const QString &path);
    static QString kindName(Kind kind);

    QString kind() const { return kindName(m_kind); }
    Kind kindValue() const { return m_kind; }
    QString title() const { return ShownText::title(m_title); }
    // "photo", "doc.richtext" or "doc".
    QString symbol() const;
    QString path() const { return m_path; }
    QUrl imageSource() const;
    QString text() const { return m_text; }
    bool textCut() const { return m_textCut; }
    int pageCount() const;
    PdfPages *pages() const { return m_pdf.get(); }
    // The page's size in points; empty for a page that is not there.
    Q_INVOKABLE QSizeF pageSize(int page) const;
    QVariantMap texts() const;

    Q_INVOKABLE void showInFolder();

private:
    QString m_path;
    QString m_title;
    std::function<void(const QString &)> m_reveal;
    Kind m_kind = Kind::other;
    QString m_text;
    bool m_textCut = false;
    std::unique_ptr<PdfPages> m_pdf;
};
