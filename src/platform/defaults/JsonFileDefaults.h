#pragma once

#include "platform/defaults/DefaultsFileWriter.h"
#include "platform/defaults/MemoryDefaults.h"

// Defaults in a JSON file (by default <config home>/Corvane/defaults.json),
// rewritten atomically after every change, off the calling thread. Each value is stored with its type
// tag so integers, doubles, texts, bools, bytes, arrays and dictionaries come
// back as they went in.
class JsonFileDefaults : public MemoryDefaults {
    Q_OBJECT
public:
    explicit JsonFileDefaults(QString path = defaultPath(), QObject *parent = nullptr);

    static QString defaultPath();
    const QString &path() const { return m_path; }
    // Returns once every change so far is in the file.
    void flush() { m_writer.flush(); }

    // The app's one store, on defaultPath().
    static JsonFileDefaults &standard();

protected:
    void persist(const QVariantMap &values) override;

private:
    QString m_path;
    DefaultsFileWriter m_writer;
};
