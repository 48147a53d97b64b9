/*
 * Builds the screen models for the full page and the note panel from one stored set of
 * dependencies. setDefaults() fills that set, and fullPage() and notePanel() each copy it and put
 * in their own onOpenNote, so it has to be called before the first model is made; later changes do
 * not reach existing models.
 */
#include "ask_ai/MacAskAIScreens.h"

#include "home/MacHomeViewModel.h"
#include "library/Note.h"
#include "main_window/MacRootViewModel.h"

#include <QQmlEngine>

namespace {
MacAskAIScreenDependencies &defaults() {
    // Created on first use, which avoids depending on the initialisation order of statics in other
    // files.
    static MacAskAIScreenDependencies stored;
    return stored;
}
} // namespace

const QString MacAskAIScreens::route = QStringLiteral("askAI");

QUrl MacAskAIScreens::routeScreen() {
    return QUrl(QStringLiteral("qrc:/Corvane/AskAI/qml/AskAIRoute.qml"));
}

MacAskAIScreens &MacAskAIScreens::shared() {
    static auto *screens = new MacAskAIScreens;
    return *screens;
}

MacAskAIScreens *MacAskAIScreens::create(QQmlEngine *, QJSEngine *) {
    MacAskAIScreens *screens = &shared();
    // The object is shared with C++ callers of shared(), so the QML engine must not delete it.
    QQmlEngine::setObjectOwnership(screens, QQmlEngine::CppOwnership);
    return screens;
}

void MacAskAIScreens::setDefaults(MacAskAIScreenDependencies dependencies) {
    defaults() = std::move(dependencies);
}

MacAskAIScreenModel *MacAskAIScreens::fullPage(MacRootViewModel *root, QObject *owner) {
    if (!root) {
        return nullptr;
    }
    MacAskAIScreenDependencies deps = defaults();
    // The model may outlive the window, so the callback holds a guarded pointer that turns null
    // when the window is destroyed.
    QPointer<MacRootViewModel> window(root);
    deps.onOpenNote = [window](Note *note) {
        if (!window || !note) {
            return;
        }
        // Switching the destination can run other code, so the note is guarded and tested again
        // before it is used.
        QPointer<Note> held(note);
        window->home()->selectDestination(MacHomeDestination::Kind::notes);
        if (held) {
            window->home()->setSelectedNote(held);
            window->openSource(held);
        }
    };
    auto *model = new MacAskAIScreenModel(*root->home(), nullptr, false, std::move(deps), owner);
    // Keeps the QML garbage collector away from an object whose lifetime belongs to its owner.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

MacAskAIScreenModel *MacAskAIScreens::notePanel(MacRootViewModel *root, QObject *note, QObject *owner) {
    if (!root) {
        return nullptr;
    }
    MacAskAIScreenDependencies deps = defaults();
    QPointer<MacRootViewModel> window(root);
    deps.onOpenNote = [window](Note *opened) {
        if (window && opened) {
            window->openSource(opened);
        }
    };
    // An object that is not a Note becomes a null note through qobject_cast.
    auto *model =
        new MacAskAIScreenModel(*root->home(), qobject_cast<Note *>(note), true, std::move(deps), owner);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}
