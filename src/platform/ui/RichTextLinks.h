#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QVariantList>

// The links of the kit's styled text (RichLabel: the app's own sentences with
// <a href> links): their targets and texts in reading order, the sentence
// without markup for screen readers, and where a link is drawn, so that the
// keyboard can reach and press each link.
class RichTextLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Link {
        QString target;
        QString text;
        friend bool operator==(const Link &, const Link &) = default;
    };

    explicit RichTextLinks(QObject *parent = nullptr);
    static RichTextLinks *create(QQmlEngine *, QJSEngine *);

    static QList<Link> parse(const QString &styledText);
    static QString plainTextOf(const QString &styledText);

    // [{target, text}] of parse().
    Q_INVOKABLE QVariantList links(const QString &styledText) const;
    Q_INVOKABLE QString plainText(const QString &styledText) const;
    // The smallest rectangle, in `label`'s coordinates, that holds every point
    // of the `width` by `height` area of `label` (a Text item) where a click
    // would open `target`; empty when there is none.
    Q_INVOKABLE QRectF bounds(QQuickItem *label, const QString &target, qreal width, qreal height) const;
};
