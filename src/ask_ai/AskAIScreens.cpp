/*
 * Builds the screen models for the two hosts from one process-wide set of collaborators. Both
 * factory methods copy that set when called, so a later setDefaults does not reach models already
 * made. Each then puts its own onOpenNote into the copy, in place of a stored one, and passes the
 * caller's owner on as the model's parent.
 */
#include "ask_ai/AskAIScreens.h"

#include "home/HomeViewModel.h"
#include "library/Note.h"
#include "main_window/RootViewModel.h"

#include <QQmlEngine>

namespace {
AskAIScreenDependencies &defaults() {
    static AskAIScreenDependencies stored;
    return stored;
}
} // namespace

const QString AskAIScreens::route = QStringLiteral("askAI");

QUrl AskAIScreens::routeScreen() {
    return QUrl(QStringLiteral("qrc:/Corvane/AskAI/qml/AskAIRoute.qml"));
}

AskAIScreens &AskAIScreens::shared() {
    static auto *screens = new AskAIScreens;
    return *screens;
}

AskAIScreens *AskAIScreens::create(QQmlEngine *, QJSEngine *) {
    AskAIScreens *screens = &shared();
    // An engine would otherwise own the singleton it gets from create and delete it on shutdown,
    // though shared() still hands out the same object.
    QQmlEngine::setObjectOwnership(screens, QQmlEngine::CppOwnership);
    return screens;
}

void AskAIScreens::setDefaults(AskAIScreenDependencies dependencies) {
    defaults() = std::move(dependencies);
}

AskAIScreenModel *AskAIScreens::fullPage(RootViewModel *root, QObject *owner) {
    if (!root) {
        return nullptr;
    }
    AskAIScreenDependencies deps = defaults();
    QPointer<RootViewModel> window(root);
    deps.onOpenNote = [window](Note *note) {
        if (!window || !note) {
            return;
        }
        // Held weakly, since changing the destination runs other code and a note deleted on the
        // way must not be selected.
        QPointer<Note> held(note);
        window->home()->selectDestination(HomeDestination::Kind::notes);
        if (held) {
            window->home()->setSelectedNote(held);
            window->openSource(held);
        }
    };
    auto *model = new AskAIScreenModel(*root->home(), nullptr, false, std::move(deps), owner);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    // The window's find (Ctrl+F, Edit ▸ Find Notes) searches the chats here.
    connect(root, &RootViewModel::chatSearchFocusRequested, model, &AskAIScreenModel::searchFocusRequested);
    return model;
}

AskAIScreenModel *AskAIScreens::notePanel(RootViewModel *root, const QString &noteID, QObject *owner) {
    if (!root) {
        return nullptr;
    }
    Note *note = nullptr;
    const QUuid id(noteID);
    for (const NoteRoute &route : root->path()) {
        // There is no break, so the last matching route wins; without a match the compact panel is
        // still made, with a null note.
        if (route.noteID == id && route.note) {
            note = route.note;
        }
    }
    AskAIScreenDependencies deps = defaults();
    QPointer<RootViewModel> window(root);
    deps.onOpenNote = [window](Note *opened) {
        if (window && opened) {
            window->openSource(opened);
        }
    };
    auto *model =
        new AskAIScreenModel(*root->home(), note, true, std::move(deps), owner);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}
