#pragma once

#include "ask_ai/MacAskAIScreenModel.h"
#include "main_window/MacRootViewModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>


// Makes the model of an Ask AI screen for its host: the main window's Ask AI
// route (the full page) or a note's side panel (compact, for that note).
// The app installs what every screen shares (setDefaults) before the window
// loads; QML reaches it as the `MacAskAIScreens` singleton.
class MacAskAIScreens : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    static MacAskAIScreens *create(QQmlEngine *, QJSEngine *);
    static MacAskAIScreens &shared();
    // The collaborators each new screen model starts from.
    static void setDefaults(MacAskAIScreenDependencies dependencies);

    static const QString route;
    static QUrl routeScreen();

    // The full page over the root's home model, owned by `owner`. A cited
    // note it opens is shown in the main window's note list.
    Q_INVOKABLE MacAskAIScreenModel *fullPage(MacRootViewModel *root, QObject *owner);
    // The compact panel of `note`, owned by `owner`; a cited note it opens
    // replaces the note on top of the main window's stack.
    Q_INVOKABLE MacAskAIScreenModel *notePanel(MacRootViewModel *root, QObject *note, QObject *owner);
};
