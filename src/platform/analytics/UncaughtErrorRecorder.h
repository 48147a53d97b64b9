#pragma once

#include <QString>
#include <optional>

// Keeps the error that ends the process for the analytics client to send at
// the next start: an uncaught C++ exception (std::terminate) and a fatal Qt
// message are written to a small private file just before the process
// aborts. The previous terminate handler and message handler still run.
//
//   if (auto error = UncaughtErrorRecorder::take(file)) send(*error);
//   UncaughtErrorRecorder::install(file);
class UncaughtErrorRecorder {
public:
    struct Error {
        QString type;    // the exception's type, or "qFatal" / "std::terminate"
        QString message; // at most kMaxMessageLength characters
        friend bool operator==(const Error &, const Error &) = default;
    };

    static constexpr int kMaxMessageLength = 1000;

    // Installs the handlers once per process; a later call only changes the file.
    static void install(const QString &file);
    // Writes `error` to the installed file (what the handlers do).
    static void record(const Error &error);
    // The error a previous run left in `file`, which is then removed.
    static std::optional<Error> take(const QString &file);
};
