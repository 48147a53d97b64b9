#pragma once

#include "EntityDescriptor.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <optional>

class StoreContext;

// Base of every entity class. Holds the field values (a null QVariant is an
// absent value), the relation state and the object's place in its context.
// Entity classes do not use this API directly: the macros of StoreEntity.h
// generate typed accessors over it. Used on its context's thread only.
class StoreObject : public QObject {
    Q_OBJECT
public:
    enum class State {
        Transient, // not in any context
        Inserted,  // inserted, not saved yet
        Managed,   // a stored record
        Deleted,   // deleted, not saved yet
        Removed,   // deletion saved; the object no longer stands for a record
    };

    ~StoreObject() override;

    const Store::EntityDescriptor &entity() const { return *m_entity; }
    StoreContext *context() const { return m_context; }
    State state() const { return m_state; }
    // The record's key in its table; 0 until the insertion is saved.
    qint64 primaryKey() const { return m_pk; }
    // Two objects stand for the same record: same store file, entity and key.
    bool isSameRecord(const StoreObject *other) const;
    // Inserted, deleted or changed since the last save or rollback.
    bool hasUnsavedChanges() const;

    // Field access by attribute index. Reading an External attribute of a
    // stored record loads it on first access. Writing converts the value
    // (see Store::Values::normalized) and emits the field's change signal
    // when the value differs.
    QVariant fieldValue(int attribute) const;
    void setFieldValue(int attribute, const QVariant &value);

    template <typename T> T requiredValue(int attribute) const { return fieldValue(attribute).value<T>(); }
    template <typename T> std::optional<T> optionalValue(int attribute) const {
        const QVariant value = fieldValue(attribute);
        return value.isNull() ? std::nullopt : std::optional<T>(value.value<T>());
    }

    // Relations by relation index. Both sides stay in step: setting a to-one
    // puts this object into the target's inverse list (and out of the old
    // one); changing a to-many list sets or clears the children's to-one.
    // Linking an object outside any context to one in a context inserts it
    // there. To-many lists of stored records load on first access, in
    // insertion order; on a new object they are absent until set.
    StoreObject *relatedObject(int relation) const;
    void setRelatedObject(int relation, StoreObject *target);
    std::optional<QList<StoreObject *>> relatedObjects(int relation) const;
    void setRelatedObjects(int relation, const std::optional<QList<StoreObject *>> &objects);
    void appendRelated(int relation, StoreObject *child);

protected:
    StoreObject(const Store::EntityDescriptor &entity, QObject *parent);

private:
    friend class StoreContext;

    struct RelationState {
        QPointer<StoreObject> one;
        qint64 onePk = 0; // stored key of the to-one target while not loaded
        std::optional<QList<QPointer<StoreObject>>> many;
        bool loaded = true;
    };
    struct Snapshot {
        QList<QVariant> values;
        QList<bool> loaded; // External attributes: value read from the store
        QList<RelationState> relations;
    };

    Snapshot snapshot() const;
    // Puts a snapshot back, emitting change signals for what differs.
    void restore(const Snapshot &snapshot);
    // Takes stored values (fetch or refresh), emitting change signals for what differs.
    void applyStored(const QList<QVariant> &values, const QList<qint64> &toOneKeys);
    void notify(int signalIndex);
    void willChange();
    void ensureLoaded(int relation) const;
    void addChild(int relation, StoreObject *child);
    void removeChild(int relation, StoreObject *child);
    void linkContexts(StoreObject *other);
    const Store::RelationDescriptor &checkedRelation(int relation, bool toMany) const;

    const Store::EntityDescriptor *m_entity;
    StoreContext *m_context = nullptr;
    State m_state = State::Transient;
    qint64 m_pk = 0;
    QList<QVariant> m_values;
    QList<bool> m_loaded;
    QList<RelationState> m_relations;
};
