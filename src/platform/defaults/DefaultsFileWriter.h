#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Writes a defaults file on a thread of its own, so that a change never waits
// for the disk (a replace with its flush can take long on a busy disk). Only
// the latest contents matter: contents handed over while a write runs replace
// any not yet begun. The file is replaced atomically and is the owner's only.
class DefaultsFileWriter {
public:
    explicit DefaultsFileWriter(QString path);
    // Writes what is still pending before it ends.
    ~DefaultsFileWriter();

    DefaultsFileWriter(const DefaultsFileWriter &) = delete;
    DefaultsFileWriter &operator=(const DefaultsFileWriter &) = delete;

    // Returns at once; the file holds the contents soon after.
    void write(QByteArray contents);
    // Returns once everything handed over is in the file.
    void flush();

    // Waits for the writers of one file, before that file is read.
    static void flushPath(const QString &path);
    // Waits for every writer of the process; also run at exit.
    static void flushAll();

private:
    void serve();
    void replaceFile(const QByteArray &contents) const;

    const QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;    // contents came, or the writer is ending
    std::condition_variable m_settled; // nothing pending and nothing being written
    std::optional<QByteArray> m_pending;
    bool m_writing = false;
    bool m_ending = false;
    std::thread m_thread;
};
