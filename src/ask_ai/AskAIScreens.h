#pragma once

#include "ask_ai/AskAIScreenModel.h"
#include "main_window/RootViewModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

// Makes the model of an Ask AI screen for its host: the main window's Ask AI
// route (the full page) or a note's side panel (compact, for that note).
// The app installs what every screen shares (setDefaults) before the window
// loads; QML reaches it as the `AskAIScreens` singleton.
class AskAIScreens : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    static AskAIScreens *create(QQmlEngine *, QJSEngine *);
    static AskAIScreens &shared();
    // The collaborators each new screen model starts from.
    static void setDefaults(AskAIScreenDependencies dependencies);

    static const QString route;
    static QUrl routeScreen();

    // The full page over the root's home model, owned by `owner`. A cited
    // note it opens is shown in the main window's note list.
    Q_INVOKABLE AskAIScreenModel *fullPage(RootViewModel *root, QObject *owner);
    // The compact panel of the note `noteID` of the root's stack, owned by
    // `owner`; a cited note it opens replaces the note on top of the main
    // window's stack. By id, so that QML is never handed the library's Note.
    Q_INVOKABLE AskAIScreenModel *notePanel(RootViewModel *root, const QString &noteID, QObject *owner);
};
