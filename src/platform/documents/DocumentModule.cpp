#include "platform/documents/DocumentModule.h"

#include "platform/core/AppError.h"
#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <memory>

// Defined only where the module's code is linked in; null in the application.
extern "C" const DocumentModuleFunctions *corvane_documents_module() __attribute__((weak));

namespace {

bool g_loaded = false;

struct Opened {
    const DocumentModuleFunctions *functions = nullptr;
    QString error;
    QLibrary *library = nullptr; // never closed
};

Opened open() {
    if (corvane_documents_module) {
        return {corvane_documents_module(), {}};
    }
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (folder.isEmpty()) {
        return {nullptr, QStringLiteral("no application folder")};
    }
    auto library = std::make_unique<QLibrary>(QDir(folder).filePath(DocumentModule::kFileName));
    using Entry = const DocumentModuleFunctions *(*)();
    const auto entry = reinterpret_cast<Entry>(library->resolve("corvane_documents_module"));
    if (!entry) {
        return {nullptr, library->errorString()};
    }
    // Kept open for the life of the process: objects it made may live until exit.
    return {entry(), {}, library.release()};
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
