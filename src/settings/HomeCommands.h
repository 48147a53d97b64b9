#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class ConfigServiceProtocol;

struct HomeCommandsDependencies {
    ConfigServiceProtocol *config = nullptr; // the support address and community link
    std::function<void(const QUrl &)> openUrl;
    QUrl website;
    QUrl help;
    QUrl privacy;
    QUrl terms;
};

// The main window's menu bar: the note commands of the File, Edit and View
// menus act on the window's home actions (the root model, which has
// newNote, importAudio, focusSearch, retry and showPhoneApp) and are off
// without them; the Help menu opens fixed or configured links.
class HomeCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *actions READ actions WRITE setActions NOTIFY changed)
    Q_PROPERTY(bool hasActions READ hasActions NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit HomeCommands(QObject *parent = nullptr);
    HomeCommands(HomeCommandsDependencies deps, QObject *parent = nullptr);

    static void setDefaultDependencies(HomeCommandsDependencies deps);

    QObject *actions() const { return m_actions; }
    void setActions(QObject *actions);
    bool hasActions() const { return m_actions != nullptr; }
    QVariantMap texts() const;

    Q_INVOKABLE void newNote();
    Q_INVOKABLE void importAudio();
    Q_INVOKABLE void findNotes();
    Q_INVOKABLE void refreshNotes();
    Q_INVOKABLE void phoneApp();

    Q_INVOKABLE void openHelp();
    Q_INVOKABLE void openWebsite();
    Q_INVOKABLE void openPrivacy();
    Q_INVOKABLE void openTerms();
    // Mail to the configured support address; the web site without one.
    Q_INVOKABLE void contactSupport();
    // The configured community; the web site without one.
    Q_INVOKABLE void openCommunity();

    QUrl supportAddress() const;
    QUrl communityAddress() const;

Q_SIGNALS:
    void changed();
    // The language changed: the menu titles are read again.
    void textsChanged();

private:
    void call(const char *method);
    void open(const QUrl &url);

    HomeCommandsDependencies m_deps;
    QPointer<QObject> m_actions;
};
