/*
 * Finds the links in styled text by pattern matching and finds where a drawn link lies by probing
 * the label. parse() does the matching for links(), and a target it returns can be handed to
 * bounds(), which compares it with what the label's linkAt() answers.
 */
#include "RichTextLinks.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QTextDocumentFragment>

RichTextLinks::RichTextLinks(QObject *parent) : QObject(parent) {}

RichTextLinks *RichTextLinks::create(QQmlEngine *, QJSEngine *) {
    static RichTextLinks *shared = new RichTextLinks;
    // Keeps the QML engine from deleting the shared object, which later calls return again.
    QQmlEngine::setObjectOwnership(shared, QQmlEngine::CppOwnership);
    return shared;
}

QList<RichTextLinks::Link> RichTextLinks::parse(const QString &styledText) {
    // Matches anchors whose sole attribute is a double-quoted href. The lazy (.*?) ends at the
    // nearest closing tag, so two links in one sentence stay two matches.
    static const QRegularExpression anchor(
        QStringLiteral("<a\\s+href\\s*=\\s*\"([^\"]*)\"\\s*>(.*?)</a\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QList<Link> links;
    for (auto it = anchor.globalMatch(styledText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The target is decoded as well as the text: an href of "a&amp;b" becomes "a&b".
        links.append({plainTextOf(match.captured(1)), plainTextOf(match.captured(2))});
    }
    return links;
}

QString RichTextLinks::plainTextOf(const QString &styledText) {
    return QTextDocumentFragment::fromHtml(styledText).toPlainText();
}

QVariantList RichTextLinks::links(const QString &styledText) const {
    QVariantList list;
    for (const Link &link : parse(styledText)) {
        list.append(
            QVariantMap{{QStringLiteral("target"), link.target}, {QStringLiteral("text"), link.text}});
    }
    return list;
}

QString RichTextLinks::plainText(const QString &styledText) const {
    return plainTextOf(styledText);
}

QRectF RichTextLinks::bounds(QQuickItem *label, const QString &target, qreal width, qreal height) const {
    if (!label || target.isEmpty()) {
        return {};
    }
    // Text items answer which link lies under a point, not where a link is:
    // the area is probed on a grid finer than a letter (a sentence's few
    // thousand points); the rectangle is as exact as the grid.
    constexpr qreal stepX = 3.0;
    constexpr qreal stepY = 2.0;
    // These start values lie outside the probed points, so the first hit replaces all four.
    qreal left = width, top = height, right = -1, bottom = -1;
    for (qreal y = stepY / 2; y < height; y += stepY) {
        for (qreal x = stepX / 2; x < width; x += stepX) {
            QString link;
            QMetaObject::invokeMethod(label, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x),
                                      Q_ARG(qreal, y));
            if (link == target) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < left) {
        return {};
    }
    // Each hit stands for the grid cell around it, so half a step is added on every side: hits
    // from x 4.5 to 7.5 give a rectangle from 3 to 9, and a single hit gives one of 3 by 2.
    return QRectF(QPointF(left - stepX / 2, top - stepY / 2), QPointF(right + stepX / 2, bottom + stepY / 2));
}
