/*
 * Prints plain text in two steps that share one printer: ask() lets the user set it up in a
 * dialog, and print() then uses those settings.
 */
#include "document_module/DialogTextPrinter.h"

#include <QPrintDialog>
#include <QTextDocument>

DialogTextPrinter::DialogTextPrinter() : m_printer(QPrinter::HighResolution) {}

void DialogTextPrinter::ask(const QString &name, QObject *context, std::function<void()> confirmed) {
    m_printer.setDocName(name);
    auto *dialog = new QPrintDialog(&m_printer);
    dialog->setObjectName(QStringLiteral("printDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The connection ends with context, so confirmed is not called after that object is destroyed.
    QObject::connect(dialog, &QDialog::accepted, context, std::move(confirmed));
    // Returns at once; the dialog works on m_printer, so this object must outlive it.
    dialog->open();
}

void DialogTextPrinter::print(const QString &name, const QString &text) {
    printText(m_printer, name, text);
}

void DialogTextPrinter::printText(QPrinter &printer, const QString &name, const QString &text) {
    QTextDocument document;
    QFont font = document.defaultFont();
    font.setPointSizeF(14);
    document.setDefaultFont(font);
    document.setDocumentMargin(32);
    // Taken literally, so markup in the text is printed as characters.
    document.setPlainText(text);
    printer.setDocName(name);
    document.print(&printer);
}
