#include "platform/documents/DocumentModule.h"

#include "platform/core/AppError.h"
#include "platform/core/Log.h"
#include "platform/core/ModuleLibrary.h"

// Defined only where the module's code is linked in; null in the application.
extern "C" const DocumentModuleFunctions *corvane_documents_module() __attribute__((weak));

namespace {

bool g_loaded = false;

struct Opened {
    const DocumentModuleFunctions *functions = nullptr;
    QString error;
};

Opened open() {
    if (corvane_documents_module) {
        return {corvane_documents_module(), {}};
    }
    const ModuleLibrary::Entry found = ModuleLibrary::open(DocumentModule::kFileName, "corvane_documents_module");
    if (!found.function) {
        return {nullptr, found.error};
    }
    using Entry = const DocumentModuleFunctions *(*)();
    return {reinterpret_cast<Entry>(found.function)(), {}};
}

} // namespace

namespace DocumentModule {

const DocumentModuleFunctions &functions() {
    static const Opened opened = [] {
        Opened result = open();
        if (result.functions) {
            g_loaded = true;
        } else {
            Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Documents"),
                        QStringLiteral("Cannot open the document module: ") + result.error);
        }
        return result;
    }();
    if (!opened.functions) {
        throw AppError(QStringLiteral("The document components can’t be loaded."));
    }
    return *opened.functions;
}

bool isLoaded() {
    return g_loaded;
}

std::unique_ptr<PdfPages> openPdf(const QString &path) {
    return std::unique_ptr<PdfPages>(functions().openPdf(path));
}

std::unique_ptr<TextPrinter> makeTextPrinter() {
    return std::unique_ptr<TextPrinter>(functions().makeTextPrinter());
}

} // namespace DocumentModule
