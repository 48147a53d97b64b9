/*
 * Keeps a list of objects from one fetch and shows them as model rows. The constructor, a new
 * fetch descriptor and each save to the same store file lead to refresh(), which fetches again and
 * then picks the smallest fitting notification: data changed when the rows are the same, a reset
 * otherwise. Rows and context are held as guarded pointers, so one deleted elsewhere reads as
 * null.
 */
#include "LiveQueryModel.h"

#include "StoreBus.h"
#include "StoreContainer.h"
#include "StoreContext.h"
#include "StoreError.h"
#include "StoreObject.h"

LiveQueryModel::LiveQueryModel(StoreContext *context, const Store::EntityDescriptor &entity,
                               Store::FetchDescriptor descriptor, QObject *parent)
    : QAbstractListModel(parent), m_context(context), m_entity(&entity), m_descriptor(std::move(descriptor)) {
    connect(StoreBus::instance(), &StoreBus::didSave, this,
            [this](StoreContainer *container, StoreContext *) { onDidSave(container); });
    refresh();
}

int LiveQueryModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LiveQueryModel::data(const QModelIndex &index, int role) const {
    Q_ASSERT(checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid));
    StoreObject *object = m_rows.value(index.row());
    if (!object) {
        return {};
    }
    if (role == ObjectRole) {
        return QVariant::fromValue(static_cast<QObject *>(object));
    }
    // Roles follow attribute indexes: FirstFieldRole + 2 is the third attribute. Built-in roles
    // such as Qt::DisplayRole are lower and give a negative number, so they return nothing.
    const int attribute = role - FirstFieldRole;
    if (attribute >= 0 && attribute < m_entity->attributes().size() &&
        !(m_entity->attributes()[attribute].flags & Store::External)) {
        return object->fieldValue(attribute);
    }
    return {};
}

QHash<int, QByteArray> LiveQueryModel::roleNames() const {
    QHash<int, QByteArray> names{{ObjectRole, "object"}};
    const auto &attributes = m_entity->attributes();
    for (int i = 0; i < attributes.size(); ++i) {
        // A skipped external field leaves a gap in the role numbers, so the others still match
        // their attribute index in data().
        if (!(attributes[i].flags & Store::External)) {
            names.insert(FirstFieldRole + i, attributes[i].name.toUtf8());
        }
    }
    return names;
}

StoreObject *LiveQueryModel::objectAt(int row) const {
    return m_rows.value(row).data();
}

void LiveQueryModel::setFetchDescriptor(Store::FetchDescriptor descriptor) {
    m_descriptor = std::move(descriptor);
    refresh();
}

void LiveQueryModel::onDidSave(StoreContainer *container) {
    // Compares paths, not containers, so a save through another container on the same file counts
    // too.
    if (m_context && container && container->filePath() == m_context->container()->filePath()) {
        refresh();
    }
}

void LiveQueryModel::refresh() {
    QList<QPointer<StoreObject>> rows;
    // With the context gone, the list stays empty and the model clears its rows.
    if (m_context) {
        try {
            for (auto *object : m_context->fetch(*m_entity, m_descriptor)) {
                rows.append(object);
            }
        } catch (const StoreError &error) {
            // Returns before m_rows is touched, which keeps the old rows on show.
            setError(error.localizedDescription());
            return;
        }
    }
    setError({});
    if (rows == m_rows) {
        // The same objects may hold new field values, so each row is announced as changed; without
        // a reset, views keep their position and selection.
        if (!rows.isEmpty()) {
            Q_EMIT dataChanged(index(0), index(int(rows.size()) - 1));
        }
        return;
    }
    const int before = count();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    // Sent after the reset, so that listeners already read the new count.
    if (count() != before) {
        Q_EMIT countChanged();
    }
}

void LiveQueryModel::setError(const QString &error) {
    if (m_error != error) {
        m_error = error;
        Q_EMIT errorChanged();
    }
}
