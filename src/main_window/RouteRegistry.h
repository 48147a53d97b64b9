#pragma once

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

// Which QML component shows each route of the main window's detail column
// and sheets. Screens add themselves at start-up (before the window loads):
//
//   RouteRegistry::shared().add(QStringLiteral("note"),
//       QUrl(QStringLiteral("qrc:/Corvane/Note/qml/NoteDetailView.qml")));
//
// A component gets the root model as its `root` property; a sheet route's
// component presents its own sheet (over the root's `sheetModel`) and ends
// the route when it closes. A route nobody added shows an empty state that
// names it.
class RouteRegistry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The root model hands its registry to the view")
public:
    using QObject::QObject;

    static RouteRegistry &shared();

    void add(const QString &route, const QUrl &component);
    void remove(const QString &route);
    Q_INVOKABLE bool has(const QString &route) const { return m_components.contains(route); }
    // The component of `route`; an empty URL when none was added.
    Q_INVOKABLE QUrl component(const QString &route) const { return m_components.value(route); }
    // The name the empty state shows for a route without a screen.
    Q_INVOKABLE static QString displayName(const QString &route);

Q_SIGNALS:
    void changed();

private:
    QHash<QString, QUrl> m_components;
};
