/*
 * Serves the tasks screen's headers and task rows as one flat list, each row an Item found by its
 * key. setItems() compares the new list with the held one and reports the smallest step it can:
 * removals, then inserts and updates in place, or a full reset when the staying rows change order.
 * sameContent() decides whether a staying row is reported as changed, and data() hands out the
 * fields by role under the names from roleNames().
 */
#include "tasks/TaskRowsModel.h"
#include "platform/core/ShownText.h"

#include <QSet>

// A list has no children, so a valid parent gives 0.
int TaskRowsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TaskRowsModel::data(const QModelIndex &index, int role) const {
    // Turns away an index that is out of range, belongs to another model or has a parent, so at()
    // below is only reached with a row that exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Item &item = m_items.at(index.row());
    const TaskRowContent &c = item.content;
    switch (role) {
    case KeyRole:
        return item.key;
    case IsHeaderRole:
        return item.isHeader;
    case HeaderTitleRole:
        return item.headerTitle;
    case HeaderCountRole:
        return QString::number(item.headerCount);
    case HeaderOverdueRole:
        return item.headerOverdue;
    case TaskIDRole:
        // A header has no task; it gives an empty string instead of the text of a null id.
        return item.isHeader ? QString() : item.taskID.toString(QUuid::WithoutBraces);
    case SelectedRole:
        return item.selected;
    case CompletedRole:
        return c.completed;
    case CheckboxSymbolRole:
        return c.checkboxSymbol;
    case CheckboxNameRole:
        return c.checkboxAccessibleName;
    case TitleRole:
        // The two titles go through ShownText only on their way out. The item keeps the text as it
        // came, and sameContent() compares that.
        return ShownText::title(c.title);
    case NoteTitleRole:
        return ShownText::title(c.noteTitle);
    case HasNoteRole:
        return c.hasNote;
    case ShowsRepeatRole:
        return c.showsRepeat;
    case RepeatTooltipRole:
        return c.repeatTooltip;
    case HasReminderRole:
        return c.hasReminder;
    case ReminderTextRole:
        return c.reminderText;
    case ReminderTooltipRole:
        return c.reminderTooltip;
    case ReminderOverdueRole:
        return c.reminderOverdue;
    case DescriptionRole:
        return c.description;
    case DescriptionPlaceholderRole:
        return c.descriptionPlaceholder;
    case ReminderLineRole:
        return c.reminderLine;
    case RepeatLineRole:
        return c.repeatLine;
    case StatusLineRole:
        return c.statusLine;
    default:
        return {};
    }
}

// A role missing here cannot be read by name from QML, so a new role needs an entry here as well
// as a case in data().
QHash<int, QByteArray> TaskRowsModel::roleNames() const {
    return {
        {KeyRole, "key"},
        {IsHeaderRole, "isHeader"},
        {HeaderTitleRole, "headerTitle"},
        {HeaderCountRole, "headerCount"},
        {HeaderOverdueRole, "headerOverdue"},
        {TaskIDRole, "taskID"},
        {SelectedRole, "selected"},
        {CompletedRole, "completed"},
        {CheckboxSymbolRole, "checkboxSymbol"},
        {CheckboxNameRole, "checkboxName"},
        {TitleRole, "title"},
        {NoteTitleRole, "noteTitle"},
        {HasNoteRole, "hasNote"},
        {ShowsRepeatRole, "showsRepeat"},
        {RepeatTooltipRole, "repeatTooltip"},
        {HasReminderRole, "hasReminder"},
        {ReminderTextRole, "reminderText"},
        {ReminderTooltipRole, "reminderTooltip"},
        {ReminderOverdueRole, "reminderOverdue"},
        {DescriptionRole, "taskDescription"},
        {DescriptionPlaceholderRole, "descriptionPlaceholder"},
        {ReminderLineRole, "reminderLine"},
        {RepeatLineRole, "repeatLine"},
        {StatusLineRole, "statusLine"},
    };
}

// Called only for two items with equal keys, so key, isHeader and taskID are not compared.
// checkboxSymbol is left out because it follows from completed. A new field that can change by
// itself must be added here, or its change is stored nowhere and the view is not told.
bool TaskRowsModel::sameContent(const Item &a, const Item &b) {
    const TaskRowContent &x = a.content;
    const TaskRowContent &y = b.content;
    return a.headerTitle == b.headerTitle && a.headerCount == b.headerCount &&
           a.headerOverdue == b.headerOverdue && a.selected == b.selected && x.completed == y.completed &&
           x.checkboxAccessibleName == y.checkboxAccessibleName && x.title == y.title &&
           x.noteTitle == y.noteTitle && x.hasNote == y.hasNote && x.showsRepeat == y.showsRepeat &&
           x.repeatTooltip == y.repeatTooltip && x.hasReminder == y.hasReminder &&
           x.reminderText == y.reminderText && x.reminderTooltip == y.reminderTooltip &&
           x.reminderOverdue == y.reminderOverdue && x.description == y.description &&
           x.reminderLine == y.reminderLine && x.repeatLine == y.repeatLine && x.statusLine == y.statusLine;
}

// Keys must be unique within the list, since rows are matched by key alone. With A B C held and A
// D C coming, B is removed, D is inserted at row 1 and C is left alone. With C A D coming, B is
// removed, the staying rows read C A against the held A C, and the list is reset.
void TaskRowsModel::setItems(QList<Item> items) {
    // Rows that leave go first (from the end), then the new order is walked:
    // a row already in place is updated, a missing one inserted. When the rows
    // that stay change their order, the list is laid anew.
    QSet<QString> incoming;
    for (const Item &item : std::as_const(items)) {
        incoming.insert(item.key);
    }
    // Walking from the end keeps the rows still to be visited at their numbers while others are
    // taken out.
    for (int row = int(m_items.size()) - 1; row >= 0; --row) {
        if (!incoming.contains(m_items.at(row).key)) {
            beginRemoveRows(QModelIndex(), row, row);
            m_items.removeAt(row);
            endRemoveRows();
        }
    }
    QStringList staying;
    QSet<QString> present;
    for (const Item &item : std::as_const(m_items)) {
        present.insert(item.key);
    }
    for (const Item &item : std::as_const(items)) {
        if (present.contains(item.key)) {
            staying.append(item.key);
        }
    }
    // After the removals m_items holds just the staying rows, so both sequences have the same
    // length and differ only in order. items may be moved from here because the function returns
    // at once.
    for (int i = 0; i < staying.size(); ++i) {
        if (m_items.at(i).key != staying.at(i)) {
            beginResetModel();
            m_items = std::move(items);
            endResetModel();
            return;
        }
    }
    // Before each step the rows above this one already equal the new list. As the staying rows are
    // in the right order, a key that does not match here belongs to a new row, and inserting it
    // pushes the old one down to be met later. At the end both lists have the same length.
    for (int row = 0; row < items.size(); ++row) {
        const Item &item = items.at(row);
        if (row < m_items.size() && m_items.at(row).key == item.key) {
            if (!sameContent(m_items.at(row), item)) {
                m_items[row] = item;
                // No roles are named, so views read the whole row again.
                Q_EMIT dataChanged(index(row), index(row));
            }
            continue;
        }
        beginInsertRows(QModelIndex(), row, row);
        m_items.insert(row, item);
        endInsertRows();
    }
}
