// The entry of the document module: the one place that makes the objects
// built on Qt Pdf and Qt Print Support. Linked into corvane-documents.so,
// which the app opens on first use, or straight into a test.
#include "document_module/DialogTextPrinter.h"
#include "document_module/QtPdfPages.h"
#include "platform/documents/DocumentModule.h"

namespace {

PdfPages *openPdf(const QString &path) {
    return QtPdfPages::open(path).release();
}

TextPrinter *makeTextPrinter() {
    return new DialogTextPrinter;
}

const DocumentModuleFunctions kFunctions{&openPdf, &makeTextPrinter};

} // namespace

extern "C" __attribute__((visibility("default"))) const DocumentModuleFunctions *corvane_documents_module() {
    return &kFunctions;
}
