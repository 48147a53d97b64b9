#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class StoreObject;
struct QMetaObject;

namespace Store {

// Value types an attribute can hold, with their C++ types:
// Uuid QUuid, Text QString, Date QDateTime (UTC, millisecond precision),
// Double double, Int64 qint64, Bool bool, Bytes QByteArray.
enum class Kind { Uuid, Text, Date, Double, Int64, Bool, Bytes };

enum Flag : unsigned {
    NoFlags = 0,
    Unique = 1u << 0,   // UNIQUE column; inserting a duplicate updates the stored row instead
    External = 1u << 1, // Bytes kept in a side table, never read by fetches, loaded on first access
    Folded = 1u << 2,   // Text with a case- and accent-folded shadow column for Predicate::contains
};

struct AttributeDescriptor {
    QString name;   // field and QML property name
    QString column; // stored name (may differ from `name` for a renamed field)
    Kind kind = Kind::Text;
    bool optional = false; // absent (NULL) allowed; starts absent on a new object
    unsigned flags = NoFlags;
    int notifySignal = -1; // method index of `<name>Changed`, resolved from the meta-object
};

enum class DeleteRule {
    Nullify, // deleting the parent clears the children's back-reference
    Cascade, // deleting the parent deletes the children
};

class EntityDescriptor;
using EntityAccessor = const EntityDescriptor &(*)();

struct RelationDescriptor {
    enum class Cardinality { ToOne, ToMany };
    QString name;
    Cardinality cardinality = Cardinality::ToOne;
    EntityAccessor target = nullptr;
    QString inverse;                             // the relation of the other side
    DeleteRule deleteRule = DeleteRule::Nullify; // to-many only
    int notifySignal = -1;

    bool toMany() const { return cardinality == Cardinality::ToMany; }
    // Foreign-key column of a to-one relation.
    QString column() const { return name + QStringLiteral("_pk"); }
};

// The schema of one entity: its table, attributes in declaration order,
// relations and indexes. Built once per entity class by
// CORVANE_STORE_DEFINE_ENTITY (see StoreEntity.h); checked against the class's
// meta-object so that fields, columns and QML properties cannot drift.
class EntityDescriptor {
public:
    using Factory = std::function<StoreObject *()>;

    EntityDescriptor(QString name, const QMetaObject *metaObject, Factory factory);

    EntityDescriptor &attribute(const char *name, QString column, Kind kind, bool optional, unsigned flags);
    EntityDescriptor &toMany(const char *name, EntityAccessor target, QString inverse, DeleteRule rule);
    EntityDescriptor &toOne(const char *name, EntityAccessor target, QString inverse);
    EntityDescriptor &index(QStringList attributes);
    // Resolves change signals; throws StoreError(Usage) when a field has no matching property.
    EntityDescriptor &&finish();

    const QString &name() const { return m_name; }
    const QList<AttributeDescriptor> &attributes() const { return m_attributes; }
    const QList<RelationDescriptor> &relations() const { return m_relations; }
    const QList<QStringList> &indexes() const { return m_indexes; }
    // The value of each attribute on a new object: absent, or the empty value of a required one.
    const QList<QVariant> &emptyValues() const { return m_emptyValues; }
    // True for each attribute: the loaded flags of an object read whole (shared until one changes).
    const QList<bool> &allLoaded() const { return m_allLoaded; }
    const QMetaObject *metaObject() const { return m_metaObject; }
    StoreObject *create() const { return m_factory(); }

    // -1 when unknown.
    int attributeIndex(QStringView name) const;
    int relationIndex(QStringView name) const;
    // The same, throwing StoreError(Usage) when unknown.
    int requireAttribute(QStringView name) const;
    int requireRelation(QStringView name) const;
    // Index of the inverse relation in the target entity; -1 when none is named.
    int inverseIndex(int relation) const;

    QString sideTable(int attribute) const;    // table of an External attribute
    QString foldedColumn(int attribute) const; // shadow column of a Folded attribute

private:
    QString m_name;
    const QMetaObject *m_metaObject;
    Factory m_factory;
    QList<AttributeDescriptor> m_attributes;
    QList<QVariant> m_emptyValues;
    QList<bool> m_allLoaded;
    QList<RelationDescriptor> m_relations;
    QList<QStringList> m_indexes;
};

} // namespace Store
