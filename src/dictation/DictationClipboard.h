#pragma once

#include "platform/async/CancelToken.h"
#include "platform/desktop/ClipboardBackend.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <optional>

class Clock;
class Sleeper;

// Puts dictated text on the clipboard and brings the user's previous contents
// back afterwards. X11 clipboards are read lazily by the paste target, so the
// restore waits until the target has read the text (then `restoreDelay`), at
// the latest `restoreLimit` after it was scheduled. Whatever someone else
// copies in between is kept. Main thread.
class DictationClipboard : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds restoreDelay{500};
    static constexpr std::chrono::milliseconds restoreLimit{3000};

    DictationClipboard(ClipboardBackend &backend, const Clock &clock, Sleeper &sleeper,
                       QObject *parent = nullptr);

    enum class WriteResult {
        Written,
        Failed,    // the write did not take; the previous contents are back
        LeftAlone, // the contents could not be read whole to put back later: nothing written
    };

    // Snapshots the clipboard unless it still holds our previous text, then
    // writes `text`. On failure the snapshot goes back at once. A clipboard
    // that can't be snapshot whole is left as it is.
    WriteResult write(const QString &text);
    // Starts the delayed restore of the held snapshot.
    void scheduleRestore();
    // Drops the held snapshot; the dictated text stays on the clipboard.
    void keep();

    bool isHolding() const { return m_saved.has_value(); }
    bool isRestorePending() const { return m_restorePending; }

private:
    void cancelRestore();
    void startWait(std::chrono::milliseconds delay);
    void targetRead();
    void finishRestore(quint64 generation);
    static QCoro::Task<void> wait(QPointer<DictationClipboard> self, Sleeper *sleeper,
                                  std::chrono::milliseconds delay, CancelToken cancel, quint64 generation);

    ClipboardBackend &m_backend;
    const Clock &m_clock;
    Sleeper &m_sleeper;
    std::optional<QList<ClipboardItem>> m_saved;
    std::optional<qint64> m_writtenChange;

    bool m_restorePending = false;
    bool m_waitingForRead = false;
    QDateTime m_scheduledAt;
    CancelToken m_waitCancel;
    quint64 m_generation = 0;
    QList<ClipboardItem> m_pendingSnapshot;
    qint64 m_pendingChange = 0;
};
