#pragma once

#include "platform/documents/PdfPages.h"
#include "platform/documents/TextPrinter.h"

#include <QString>
#include <memory>

// What the document module (corvane-documents.so, next to the application)
// hands out: everything that needs Qt Pdf or Qt Print Support. The
// application does not link those libraries; the module is opened at the
// first PDF preview or print, so starting the app maps none of them. The
// module uses nothing of the application's own code.
struct DocumentModuleFunctions {
    // Null when the file does not open as a PDF.
    PdfPages *(*openPdf)(const QString &path);
    TextPrinter *(*makeTextPrinter)();
};

// The module's one exported function. A program that links the module's code
// itself (tests) has it at link time and opens nothing.
extern "C" const DocumentModuleFunctions *corvane_documents_module();

namespace DocumentModule {

// The file name of the module, looked for in the application's folder.
inline const QString kFileName = QStringLiteral("corvane-documents.so");

// The module's functions, opening the module at the first call. Throws
// AppError when it cannot be opened; later calls then fail the same way
// without trying again.
const DocumentModuleFunctions &functions();

// Whether the module's code is in use in this process (linked, or opened by
// an earlier call of functions()).
bool isLoaded();

// Null when the file does not open as a PDF.
std::unique_ptr<PdfPages> openPdf(const QString &path);
std::unique_ptr<TextPrinter> makeTextPrinter();

} // namespace DocumentModule
