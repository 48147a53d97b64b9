#pragma once

#include "platform/documents/TextPrinter.h"

#include <QPrinter>

// Prints plain text on a high-resolution QPrinter, asked for through a QPrintDialog.
class DialogTextPrinter : public TextPrinter {
public:
    DialogTextPrinter();

    void ask(const QString &name, QObject *context, std::function<void()> confirmed) override;
    void print(const QString &name, const QString &text) override;

    // Lays `text` out on `printer`'s pages (14 pt, 32 pt margins), `name` as the job's name.
    static void printText(QPrinter &printer, const QString &name, const QString &text);

private:
    QPrinter m_printer;
};
