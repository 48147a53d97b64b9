#pragma once

#include "platform/defaults/MemoryDefaults.h"

// Defaults in a JSON file (by default <config home>/Corvane/defaults.json),
// rewritten atomically after every change. Each value is stored with its type
// tag so integers, doubles, texts, bools, bytes, arrays and dictionaries come
// back as they went in.
class JsonFileDefaults : public MemoryDefaults {
    Q_OBJECT
public:
    explicit JsonFileDefaults(QString path = defaultPath(), QObject *parent = nullptr);

    static QString defaultPath();
    const QString &path() const { return m_path; }

    // The app's one store, on defaultPath().
    static JsonFileDefaults &standard();

protected:
    void persist(const QVariantMap &values) override;

private:
    QString m_path;
};
