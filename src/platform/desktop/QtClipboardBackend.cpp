/*
 * Writes text to the system clipboard, saves and restores its contents, and notices when the
 * written text is fetched. The written mime data calls noteRead() whenever its text is retrieved,
 * and the flags decide whether that read counts. `m_writing` keeps change signals raised during
 * the app's own writes from being counted on top of the explicit increment.
 */
#include "QtClipboardBackend.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Mime data that reports when its text is read.
class ReadNotingMimeData : public QMimeData {
public:
    explicit ReadNotingMimeData(std::function<void(const QMimeData *)> onRead)
        : m_onRead(std::move(onRead)) {}

protected:
    // Runs for reads inside this process as well as for pastes, so the callback has to filter
    // them.
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override {
        // The prefix also matches "text/plain;charset=utf-8".
        if (mimeType.startsWith(QLatin1String("text/plain")) && m_onRead) {
            m_onRead(this);
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::function<void(const QMimeData *)> m_onRead;
};

// These targets belong to the X11 selection protocol and are not content; saved with the item,
// they would be put back as data by restore().
bool isMetaTarget(const QString &format) {
    static const QStringList meta = {QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"),
                                     QStringLiteral("TIMESTAMP"), QStringLiteral("SAVE_TARGETS")};
    return meta.contains(format);
}

} // namespace

QtClipboardBackend::QtClipboardBackend(QObject *parent) : QObject(parent) {
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (!m_writing) {
            ++m_changeCount;
        }
    });
}

std::optional<QList<ClipboardItem>> QtClipboardBackend::snapshot() {
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // No mime data counts as an empty clipboard, which is different from the nullopt of an
    // unreadable one.
    if (!data) {
        return QList<ClipboardItem>();
    }
    // The clipboard may still hold the app's own text, and data() below would then trigger
    // noteRead(); the flag keeps that from passing for a paste.
    m_snapshotting = true;
    ClipboardItem item;
    qint64 total = 0;
    bool whole = true;
    QElapsedTimer elapsed;
    elapsed.start();
    for (const QString &format : data->formats()) {
        if (isMetaTarget(format)) {
            continue;
        }
        // Checked between formats, so one slow transfer can run past the limit before the loop
        // gives up.
        if (elapsed.elapsed() > kSnapshotTimeLimitMs) {
            whole = false;
            break;
        }
        const QByteArray bytes = data->data(format);
        // A format that yields null is left out without making the snapshot partial; an empty,
        // non-null value is kept.
        if (bytes.isNull()) {
            continue;
        }
        // Summed over all formats: 20 MiB and then 13 MiB make 33 MiB and give up, while exactly
        // 32 MiB still passes.
        total += bytes.size();
        if (total > kSnapshotByteLimit) {
            whole = false;
            break;
        }
        item.insert(format, bytes);
    }
    m_snapshotting = false;
    if (!whole) {
        // Part of it would come back as all of it: better not to touch it.
        return std::nullopt;
    }
    if (item.isEmpty()) {
        return QList<ClipboardItem>();
    }
    return QList<ClipboardItem>{item};
}

bool QtClipboardBackend::writeConcealedText(const QString &text) {
    // The clipboard takes ownership of the mime data and may outlive this object, hence the
    // guarded pointer.
    auto *data = new ReadNotingMimeData([self = QPointer(this)](const QMimeData *source) {
        if (self) {
            self->noteRead(source);
        }
    });
    data->setData(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
    data->setText(text);
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    for (const QString &type : markerTypes()) {
        // The markers work by the presence of their format name and carry no bytes.
        data->setData(type, QByteArray());
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    m_writing = true;
    m_read = false;
    clipboard->setMimeData(data, QClipboard::Clipboard);
    m_writing = false;
    // Set only after the hand-over, so reads made while setMimeData() runs do not match and are
    // not counted.
    m_written = data;
    ++m_changeCount;
    // Qt hands back the same object while this process owns the clipboard; anything else means the
    // write did not hold.
    return clipboard->mimeData(QClipboard::Clipboard) == data;
}

void QtClipboardBackend::restore(const QList<ClipboardItem> &items) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    m_writing = true;
    // From here on, late reads of the old text no longer match in noteRead(). `m_read` keeps its
    // value.
    m_written = nullptr;
    const auto item =
        std::find_if(items.begin(), items.end(), [](const ClipboardItem &i) { return !i.isEmpty(); });
    if (item == items.end()) {
        clipboard->clear(QClipboard::Clipboard);
    } else {
        auto *data = new QMimeData;
        for (auto it = item->constBegin(); it != item->constEnd(); ++it) {
            data->setData(it.key(), it.value());
        }
        clipboard->setMimeData(data, QClipboard::Clipboard);
    }
    m_writing = false;
    ++m_changeCount;
}

void QtClipboardBackend::noteRead(const QMimeData *source) {
    if (m_snapshotting || m_read || source != m_written) {
        return;
    }
    // Set before notifying, so a read made from within the handler returns early above.
    m_read = true;
    notifyRead();
}
