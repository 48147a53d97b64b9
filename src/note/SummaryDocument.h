#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The summary card's text: the backend's Markdown (headings, lists, emphasis,
// links, code) as a rich-text document built only from escaped text. Raw HTML
// stays literal text, images give their alt text, and only http, https and
// mailto addresses become links, which open on a click alone (openLink checks
// them again). Main thread only.
class SummaryDocument : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)
    Q_PROPERTY(QString html READ html NOTIFY markdownChanged)
    // The colour links are drawn in (the theme's accent).
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY markdownChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    using Opener = std::function<bool(const QString &address)>;

    explicit SummaryDocument(QObject *parent = nullptr);
    // `opener` hands an allowed address to the desktop (tests record instead).
    SummaryDocument(Opener opener, QObject *parent = nullptr);

    QString markdown() const { return m_markdown; }
    void setMarkdown(const QString &markdown);
    QString html() const { return m_html; }
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    QVariantMap texts() const;

    // Opens `address` when it is an http, https or mailto link; false otherwise.
    Q_INVOKABLE bool openLink(const QString &address);

    // The document for `markdown`; `baseSize` is the text's point size
    // (headings are larger); links in `linkColor` when it is valid.
    static QString toHtml(const QString &markdown, double baseSize = 18, const QColor &linkColor = QColor());

Q_SIGNALS:
    void markdownChanged();

private:
    Opener m_opener;
    QString m_markdown;
    QString m_html;
    QColor m_linkColor;
};
