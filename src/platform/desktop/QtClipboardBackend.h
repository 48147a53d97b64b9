#pragma once

#include "platform/desktop/ClipboardBackend.h"

#include <QObject>
#include <QPointer>

class QMimeData;

// The system clipboard through QClipboard (Clipboard mode, main thread). On
// X11 the target pulls the data when it pastes; reads of our text are noted
// by the mime data object itself. Snapshots skip the X11 meta targets; past
// 32 MiB or one second of round trips to the owner they give up (absent).
class QtClipboardBackend : public QObject, public ClipboardBackend {
    Q_OBJECT
public:
    explicit QtClipboardBackend(QObject *parent = nullptr);

    qint64 changeCount() const override { return m_changeCount; }
    std::optional<QList<ClipboardItem>> snapshot() override;
    bool writeConcealedText(const QString &text) override;
    void restore(const QList<ClipboardItem> &items) override;
    bool textReadSinceWrite() const override { return m_read; }

    static constexpr qint64 kSnapshotByteLimit = 32 * 1024 * 1024;
    static constexpr qint64 kSnapshotTimeLimitMs = 1000;

private:
    void noteRead(const QMimeData *source);

    qint64 m_changeCount = 0;
    bool m_writing = false;
    bool m_snapshotting = false;
    bool m_read = false;
    QPointer<QMimeData> m_written;
};
