/*
 * Imitates a clipboard in memory. Each write, restore or user copy replaces the single item and
 * raises the change count, while `m_ours` and `m_read` track whether the app's text is current and
 * was read.
 */
#include "MemoryClipboardBackend.h"

std::optional<QList<ClipboardItem>> MemoryClipboardBackend::snapshot() {
    if (unreadable) {
        return std::nullopt;
    }
    if (m_item.isEmpty()) {
        return QList<ClipboardItem>();
    }
    return QList<ClipboardItem>{m_item};
}

bool MemoryClipboardBackend::writeConcealedText(const QString &text) {
    if (refuseWrites) {
        return false;
    }
    m_item = {{QStringLiteral("text/plain"), text.toUtf8()},
              {QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret")}};
    for (const QString &type : markerTypes()) {
        m_item.insert(type, QByteArray());
    }
    ++m_changeCount;
    m_ours = true;
    m_read = false;
    return true;
}

void MemoryClipboardBackend::restore(const QList<ClipboardItem> &items) {
    ++restores;
    // The first non-empty item wins; without one the clipboard ends up empty.
    m_item.clear();
    for (const ClipboardItem &item : items) {
        if (!item.isEmpty()) {
            m_item = item;
            break;
        }
    }
    ++m_changeCount;
    // `m_read` is left alone, so after a restore it still tells whether the last written text was
    // read.
    m_ours = false;
}

void MemoryClipboardBackend::userCopy(const ClipboardItem &item) {
    m_item = item;
    ++m_changeCount;
    m_ours = false;
}

void MemoryClipboardBackend::targetReads() {
    // Notifies once per write at most, and not after a restore or user copy.
    if (m_ours && !m_read) {
        m_read = true;
        notifyRead();
    }
}
