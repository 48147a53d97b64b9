#pragma once

#include "tasks/TaskRowContent.h"

#include <QAbstractListModel>
#include <QQmlEngine>

// The tasks screen's list: for each group a header row, then the group's
// task rows. Set with the new list; rows that stay keep their place and only
// report what changed, rows that come or go are inserted or removed.
class TaskRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the tasks screen's model")
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // "group:<key>" or the task's id
        IsHeaderRole,               // a group header
        HeaderTitleRole,            // the group's title (headers)
        HeaderCountRole,            // the group's number of tasks, as text (headers)
        HeaderOverdueRole,          // the header is drawn red (headers)
        TaskIDRole,                 // the task's id without braces (tasks)
        SelectedRole,               // the task whose detail panel is open
        CompletedRole,
        CheckboxSymbolRole,
        CheckboxNameRole,
        TitleRole,
        NoteTitleRole,
        HasNoteRole,
        ShowsRepeatRole,
        RepeatTooltipRole,
        HasReminderRole,
        ReminderTextRole,
        ReminderTooltipRole,
        ReminderOverdueRole,
        DescriptionRole,
        DescriptionPlaceholderRole,
        ReminderLineRole,
        RepeatLineRole,
        StatusLineRole,
    };
    Q_ENUM(Role)

    struct Item {
        QString key;
        bool isHeader = false;
        QString headerTitle;
        int headerCount = 0;
        bool headerOverdue = false;
        QUuid taskID;
        bool selected = false;
        TaskRowContent content;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Item> &items() const { return m_items; }
    void setItems(QList<Item> items);

private:
    static bool sameContent(const Item &a, const Item &b);
    QList<Item> m_items;
};
