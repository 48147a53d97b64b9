/*
 * Plants text that gives itself away when a view parses it as markup, then inspects the loaded
 * window for signs of that. The inspections walk the visual items from the window's content item,
 * sort them by text class and read them through meta-object properties. Probe text is recognised
 * by one marker, part of the image address that text() builds. A request for that image at the
 * local host is a second, independent sign, so requestsAfter() belongs after the view has loaded.
 */
#include "MarkupProbe.h"

#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>

namespace {

// The text formats of Text and TextEdit share these values.
constexpr int plainFormat = 0;
constexpr int richFormat = 1;

const QString marker = QStringLiteral("/pixel-");

enum class Kind { none, text, edit, input };

// Matches by class name because these Qt Quick classes have no public header. inherits() accepts
// derived classes too, so a QML type built on Text counts as text.
Kind kindOf(const QQuickItem *item) {
    if (item->inherits("QQuickText")) {
        return Kind::text;
    }
    if (item->inherits("QQuickTextEdit")) {
        return Kind::edit;
    }
    if (item->inherits("QQuickTextInput")) {
        return Kind::input;
    }
    return Kind::none;
}

// A rich document's text as it reads, markup gone.
QString plainOf(QQuickItem *edit) {
    QString plain;
    const int length = edit->property("length").toInt();
    // Positions 0 to length cover the whole document. If the call fails, plain stays empty and
    // nothing is found in it.
    QMetaObject::invokeMethod(edit, "getText", Q_RETURN_ARG(QString, plain), Q_ARG(int, 0),
                              Q_ARG(int, length));
    return plain;
}

QString withoutIsolates(QString text) {
    return text.remove(QChar(0x2068)).remove(QChar(0x2069));
}

QString describe(const QQuickItem *item) {
    const QString name = item->objectName().isEmpty() ? QStringLiteral("(unnamed)") : item->objectName();
    return QString::fromLatin1(item->metaObject()->className()) + u' ' + name;
}

// Visits an item before its children. The children are visual ones, so delegates that are not
// QObject children of their view are reached too.
void walk(QQuickItem *item, const std::function<void(QQuickItem *)> &visit) {
    if (!item) {
        return;
    }
    visit(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        walk(child, visit);
    }
}

} // namespace

MarkupProbe::MarkupProbe() = default;

QString MarkupProbe::text(const QString &field) const {
    // Marker and field go in with one arg() call, so a "%3" inside the field is not taken for a
    // placeholder. Field "title" gives an image path of /pixel-title.png.
    return field + QStringLiteral(" <b>x</b> <br> a<b and b>c <img src=\"http://127.0.0.1:%1%2%3.png\">")
                       .arg(m_pixelHost.port())
                       .arg(marker, field);
}

QStringList MarkupProbe::requestsAfter(std::chrono::milliseconds grace) {
    m_pixelHost.waitForRequests(1, grace);
    QStringList lines;
    for (const RecordedRequest &request : m_pixelHost.requests()) {
        lines.append(QString::fromLatin1(request.method + ' ' + request.target));
    }
    return lines;
}

QStringList MarkupProbe::problems(QQuickWindow *window) const {
    QStringList found;
    walk(window->contentItem(), [&](QQuickItem *item) {
        const Kind kind = kindOf(item);
        // TextInput is left out because it has no rich format. Visibility is not checked, so
        // hidden items are reported as well.
        if (kind != Kind::text && kind != Kind::edit) {
            return;
        }
        const QString text = item->property("text").toString();
        if (!text.contains(marker)) {
            return;
        }
        const int format = item->property("textFormat").toInt();
        if (format == plainFormat) {
            return;
        }
        // A parsed image tag leaves just an object character in the plain text. A marker still
        // readable there means the tag was kept as text.
        if (kind == Kind::edit && format == richFormat && plainOf(item).contains(marker)) {
            return; // a document the app built, its data escaped
        }
        found.append(describe(item) + QStringLiteral(" (format %1): ").arg(format) + text);
    });
    return found;
}

bool MarkupProbe::shows(QQuickWindow *window, const QString &data) const {
    bool seen = false;
    walk(window->contentItem(), [&](QQuickItem *item) {
        const Kind kind = kindOf(item);
        if (seen || kind == Kind::none || !item->isVisible()) {
            return;
        }
        const int format = item->property("textFormat").toInt();
        if (kind == Kind::edit && format == richFormat) {
            // A rich document may hold other text around the data, so containing it is enough;
            // other items must equal it.
            seen = plainOf(item).contains(data);
        } else {
            // Isolates are stripped from the item's text but not from the data, so pass the data
            // without them.
            seen = withoutIsolates(item->property("text").toString()) == data;
        }
    });
    return seen;
}

QStringList MarkupProbe::shownProbeTexts(QQuickWindow *window) const {
    QStringList texts;
    walk(window->contentItem(), [&](QQuickItem *item) {
        const Kind kind = kindOf(item);
        if (kind == Kind::none || !item->isVisible()) {
            return;
        }
        const bool rich = kind == Kind::edit && item->property("textFormat").toInt() == richFormat;
        const QString text = rich ? plainOf(item) : item->property("text").toString();
        if (text.contains(marker)) {
            texts.append(describe(item) + QStringLiteral(": ") + text);
        }
    });
    return texts;
}
