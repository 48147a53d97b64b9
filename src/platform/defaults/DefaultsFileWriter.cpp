/*
 * Hands file contents from callers to one background thread per writer. write() leaves them in a
 * single pending slot and wakes serve(), which takes them out and replaces the file with the lock
 * released; flush() waits until the slot is empty and no write runs. A process-wide list of live
 * writers lets flushPath() and flushAll() reach them. The list's lock is taken before a writer's
 * own, and serve() does not take the list's lock, so flushing with the list held does not block
 * it.
 */
#include "DefaultsFileWriter.h"

#include "platform/core/Log.h"
#include "platform/core/PrivateFiles.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Every writer alive, so a read of a file and the end of the process can wait
// for the writes still running.
std::mutex &writersMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<DefaultsFileWriter *> &writers() {
    static std::vector<DefaultsFileWriter *> all;
    return all;
}

} // namespace

DefaultsFileWriter::DefaultsFileWriter(QString path) : m_path(std::move(path)) {
    static const bool flushedAtExit = [] {
        // Made before the exit handler is registered, so they outlive it.
        writersMutex();
        writers();
        std::atexit(&DefaultsFileWriter::flushAll);
        return true;
    }();
    Q_UNUSED(flushedAtExit);
    std::lock_guard lock(writersMutex());
    writers().push_back(this);
}

DefaultsFileWriter::~DefaultsFileWriter() {
    {
        // Leaving the list comes first: a flush over the list holds this lock throughout, so it
        // cannot be left waiting on a destroyed writer.
        std::lock_guard lock(writersMutex());
        std::erase(writers(), this);
    }
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void DefaultsFileWriter::write(QByteArray contents) {
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(contents);
        // The thread starts at the first write, so a store that is only read has none.
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { serve(); });
        }
    }
    m_wake.notify_one();
}

void DefaultsFileWriter::flush() {
    std::unique_lock lock(m_mutex);
    m_settled.wait(lock, [this] { return !m_pending && !m_writing; });
}

void DefaultsFileWriter::flushPath(const QString &path) {
    std::lock_guard lock(writersMutex());
    for (DefaultsFileWriter *writer : writers()) {
        if (writer->m_path == path) {
            writer->flush();
        }
    }
}

void DefaultsFileWriter::flushAll() {
    std::lock_guard lock(writersMutex());
    for (DefaultsFileWriter *writer : writers()) {
        writer->flush();
    }
}

void DefaultsFileWriter::serve() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_ending || m_pending; });
        // Waking with nothing pending means the writer is ending; pending contents are written
        // first even when m_ending is set.
        if (!m_pending) {
            break;
        }
        const QByteArray contents = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();
        replaceFile(contents);
        lock.lock();
        m_writing = false;
        // Contents that came during the write need another round before flush() may return.
        if (!m_pending) {
            m_settled.notify_all();
        }
    }
}

void DefaultsFileWriter::replaceFile(const QByteArray &contents) const {
    PrivateFiles::makeFolder(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // Written to a new file that replaces the old one: the owner's only, whatever the umask.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Defaults"),
                    QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString()));
        return;
    }
    file.write(contents);
    // Until commit() succeeds the old file stays in place; failed contents are logged and not
    // tried again.
    if (!file.commit()) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Defaults"),
                    QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString()));
    }
}
