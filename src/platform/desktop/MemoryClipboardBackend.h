#pragma once

#include "platform/desktop/ClipboardBackend.h"

// An in-memory clipboard with one item at most, like X11's.
class MemoryClipboardBackend : public ClipboardBackend {
public:
    qint64 changeCount() const override { return m_changeCount; }
    std::optional<QList<ClipboardItem>> snapshot() override;
    bool writeConcealedText(const QString &text) override;
    void restore(const QList<ClipboardItem> &items) override;
    bool textReadSinceWrite() const override { return m_read; }

    // Another program copies something.
    void userCopy(const ClipboardItem &item);
    // The paste target reads the text.
    void targetReads();
    QString text() const { return QString::fromUtf8(m_item.value(QStringLiteral("text/plain"))); }
    const ClipboardItem &item() const { return m_item; }

    bool refuseWrites = false;
    // The contents can't be read whole (a very large copied image, a slow owner).
    bool unreadable = false;
    int restores = 0;

private:
    ClipboardItem m_item;
    qint64 m_changeCount = 0;
    bool m_ours = false;
    bool m_read = false;
};
