#pragma once

#include <QString>
#include <functional>

class QObject;

// A printer for plain text through the desktop's print dialog (made by the
// document module). It keeps what the user chose in the dialog for its next
// job. Main thread.
class TextPrinter {
public:
    virtual ~TextPrinter() = default;

    // Opens the print dialog for a job named `name` (object name
    // "printDialog") and returns at once; `confirmed` runs when the user
    // confirms, unless `context` is gone by then.
    virtual void ask(const QString &name, QObject *context, std::function<void()> confirmed) = 0;
    // Lays `text` out on the printer's pages as the job `name`.
    virtual void print(const QString &name, const QString &text) = 0;
};
