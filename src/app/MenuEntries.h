#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QQmlEngine>

class QAction;
class QMenu;

// The shown entries of a desktop menu as a list for a window's own menu: the
// text, whether it can be chosen, its check state and whether a separator
// comes before it. Follows the actions' changes; `trigger` runs an entry.
// Main thread only.
class MenuEntries : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app")
public:
    enum Role { TextRole = Qt::UserRole + 1, EnabledRole, CheckableRole, CheckedRole, SeparatorBeforeRole };

    explicit MenuEntries(QMenu &menu, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The entries in their order (tests and the window read them alike).
    const QList<QAction *> &actions() const { return m_shown; }
    Q_INVOKABLE void trigger(int row);

private:
    struct Shown {
        QAction *action;
        bool separatorBefore;
    };
    void rebuild();
    QList<Shown> collect() const;

    QPointer<QMenu> m_menu;
    QList<QAction *> m_shown;
    QList<bool> m_separatorBefore;
    bool m_rebuildQueued = false;
};
