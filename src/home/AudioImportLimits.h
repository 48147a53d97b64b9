#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class ConfigServiceProtocol;

// The size and length limits an imported recording must keep, from the
// remote configuration.
struct AudioImportLimits {
    // What is known about one file; absent when it could not be measured.
    struct Details {
        std::optional<qint64> bytes;
        std::optional<double> seconds;

        // Measures the file at `path`: its size, and its playing time as the
        // container (or its longest stream) reports it, read by the media
        // module on a worker thread (no length when the module can't be
        // opened). Never throws.
        static QCoro::Task<Details> load(QString path);
        // The same on the calling thread.
        static Details measure(const QString &path);

        bool operator==(const Details &) const = default;
    };

    std::optional<qint64> maxMegabytes; // MiB
    std::optional<qint64> maxMinutes;

    // "max_recording_file_size_in_mb" and "max_recording_duration".
    static AudioImportLimits fromConfig(const ConfigServiceProtocol &config);

    // The size message when the file is over the size limit, else the length
    // message when it is over the length limit, else nothing. Exactly at a
    // limit is within it; a limit of 0 (or below 1 minute) is no limit.
    std::optional<QString> message(const Details &details) const;

    bool operator==(const AudioImportLimits &) const = default;
};
