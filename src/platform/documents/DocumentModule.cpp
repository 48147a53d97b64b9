/*
 * Gives access to the document module through one function table, fetched once per process.
 * openPdf() and makeTextPrinter() go through functions(), so both throw when the table is null,
 * and both wrap the raw pointer at once so the caller owns it.
 */
#include "platform/documents/DocumentModule.h"

#include "platform/core/AppError.h"
#include "platform/core/ModuleLibrary.h"

// Defined only where the module's code is linked in; null in the application.
extern "C" const DocumentModuleFunctions *corvane_documents_module() __attribute__((weak));

namespace {

bool g_loaded = false;

} // namespace

namespace DocumentModule {

const DocumentModuleFunctions &functions() {
    // The static keeps a null result too, which is why a failed load is not repeated.
    static const DocumentModuleFunctions *const loaded = [] {
        const DocumentModuleFunctions *opened =
            ModuleLibrary::load(corvane_documents_module, DocumentModule::kFileName, "corvane_documents_module",
                                QStringLiteral("Documents"), QStringLiteral("document"));
        g_loaded = opened != nullptr;
        return opened;
    }();
    if (!loaded) {
        throw AppError(QStringLiteral("The document components can’t be loaded."));
    }
    return *loaded;
}

bool isLoaded() {
    // Reads the flag instead of calling functions(), so asking never opens the module.
    return g_loaded;
}

std::unique_ptr<PdfPages> openPdf(const QString &path) {
    return std::unique_ptr<PdfPages>(functions().openPdf(path));
}

std::unique_ptr<TextPrinter> makeTextPrinter() {
    return std::unique_ptr<TextPrinter>(functions().makeTextPrinter());
}

} // namespace DocumentModule
