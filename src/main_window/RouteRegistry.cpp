/*
 * Keeps a map from route names to QML component URLs, announces real changes to it, and turns
 * route names into localized titles.
 */
#include "main_window/RouteRegistry.h"

#include "services/L10n.h"

RouteRegistry &RouteRegistry::shared() {
    // Created on first use and never deleted, so it stays valid for objects that are torn down
    // late at exit.
    static auto *registry = new RouteRegistry;
    return *registry;
}

void RouteRegistry::add(const QString &route, const QUrl &component) {
    // An unknown route reads as an empty URL here, so adding the same component twice, or an empty
    // one for a new route, stores nothing and emits nothing.
    if (m_components.value(route) != component) {
        m_components.insert(route, component);
        Q_EMIT changed();
    }
}

void RouteRegistry::remove(const QString &route) {
    if (m_components.remove(route) > 0) {
        Q_EMIT changed();
    }
}

QString RouteRegistry::displayName(const QString &route) {
    static const QHash<QString, std::pair<const char *, const char *>> names = {
        {QStringLiteral("homeDashboard"), {"mac.route.homeDashboard", "Home dashboard"}},
        {QStringLiteral("welcome"), {"mac.route.welcome", "Welcome"}},
        {QStringLiteral("noteList"), {"mac.route.noteList", "Note list"}},
        {QStringLiteral("tasks"), {"mac.route.tasks", "Tasks"}},
        {QStringLiteral("dictations"), {"mac.route.dictations", "Dictation history"}},
        {QStringLiteral("askAI"), {"mac.route.askAI", "Ask AI"}},
        {QStringLiteral("note"), {"mac.route.note", "Note"}},
        {QStringLiteral("capture"), {"mac.route.capture", "Record"}},
        {QStringLiteral("noteEditor"), {"mac.route.noteEditor", "New note"}},
        {QStringLiteral("audioImport"), {"mac.route.audioImport", "Import audio"}},
        {QStringLiteral("phoneApp"), {"mac.route.iPhoneApp", "Phone app"}},
    };
    const auto found = names.constFind(route);
    if (found == names.constEnd()) {
        // A route missing from the table is shown by its raw name, untranslated.
        return route;
    }
    return L10n::text(QString::fromLatin1(found->first), QString::fromUtf8(found->second));
}
