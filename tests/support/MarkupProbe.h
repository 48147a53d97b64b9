#pragma once

#include "LocalHttpServer.h"
#include "TextPrinters.h"

#include <QString>
#include <QStringList>
#include <chrono>

class QQuickItem;
class QQuickWindow;

// Data that reads as markup when a view takes it for rich text: bold tags, a
// line break, comparisons that look like a tag, and an image on a local host
// that no view may ever fetch. `text(field)` is the value to put into one
// text field of the data; `problems` and `shows` read what a loaded view made
// of it.
class MarkupProbe {
public:
    MarkupProbe();

    // "<field> <b>x</b> <br> a<b and b>c <img src=\"http://127.0.0.1:<port>/pixel-<field>.png\">"
    QString text(const QString &field) const;

    // The host the probes' images point at: it must receive no request.
    LocalHttpServer &pixelHost() { return m_pixelHost; }
    // Spins the event loop for `grace` and returns the requests that reached
    // the pixel host meanwhile (and before), as "METHOD target" lines.
    QStringList requestsAfter(std::chrono::milliseconds grace = std::chrono::milliseconds(1500));

    // Every text item under the window's content (popups included) that holds
    // probe data and could read it as markup: a Text or TextEdit whose format
    // is not plain, except a rich document whose own plain text keeps the
    // data as written. One line per item, naming it.
    QStringList problems(QQuickWindow *window) const;
    // Whether a visible text item shows `data` as written: a Text, TextEdit or
    // TextInput whose text is `data` (direction isolates around it aside), or
    // a rich document whose plain text contains it.
    bool shows(QQuickWindow *window, const QString &data) const;
    // The visible texts that hold probe data, for failure messages.
    QStringList shownProbeTexts(QQuickWindow *window) const;

private:
    LocalHttpServer m_pixelHost;
};
