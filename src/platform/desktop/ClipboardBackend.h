#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

// One clipboard item: its data by MIME type.
using ClipboardItem = QMap<QString, QByteArray>;

// The system clipboard as the dictation paste uses it.
class ClipboardBackend {
public:
    virtual ~ClipboardBackend() = default;

    // Grows with every change of the clipboard, by anyone.
    virtual qint64 changeCount() const = 0;
    // The current contents; an empty clipboard gives no items. Absent when
    // the contents could not be read whole (too large or too slow to hand
    // over): such a clipboard can't be put back, so it must not be replaced.
    virtual std::optional<QList<ClipboardItem>> snapshot() = 0;
    // Writes `text` as plain text marked transient and concealed (so clipboard
    // managers keep it out of their history). False when the write did not take.
    virtual bool writeConcealedText(const QString &text) = 0;
    // Replaces the contents with `items` (empty items skipped); no items leave it empty.
    virtual void restore(const QList<ClipboardItem> &items) = 0;
    // Whether another program has read the text of the last write.
    virtual bool textReadSinceWrite() const = 0;

    // Called on the main thread when the text of the last write is first read.
    void setReadHandler(std::function<void()> handler) { m_readHandler = std::move(handler); }

    // The marker types written with every concealed text, with empty data.
    static QStringList markerTypes() {
        return {QStringLiteral("org.nspasteboard.TransientType"),
                QStringLiteral("org.nspasteboard.ConcealedType")};
    }

protected:
    void notifyRead() {
        if (m_readHandler) {
            m_readHandler();
        }
    }

private:
    std::function<void()> m_readHandler;
};
