/*
 * Builds the schema of one entity through chained calls and answers lookups on it. The declaring
 * calls append to lists, and finish() comes last, resolving the change signal of each attribute
 * and relation from the meta-object. Positions in those lists are the handles that the lookup and
 * naming methods return and take. A flag on the wrong kind, a field without a notifying property
 * or a required name that is unknown throws a usage error.
 */
#include "EntityDescriptor.h"

#include "StoreError.h"
#include "StoreValues.h"

#include <QMetaObject>
#include <QMetaProperty>

namespace Store {

EntityDescriptor::EntityDescriptor(QString name, const QMetaObject *metaObject, Factory factory)
    : m_name(std::move(name)), m_metaObject(metaObject), m_factory(std::move(factory)) {}

EntityDescriptor &EntityDescriptor::attribute(const char *name, QString column, Kind kind, bool optional,
                                              unsigned flags) {
    if ((flags & External) && kind != Kind::Bytes) {
        throw StoreError(StoreError::Kind::Usage, m_name + QStringLiteral(": only bytes can be external"));
    }
    if ((flags & Folded) && kind != Kind::Text) {
        throw StoreError(StoreError::Kind::Usage, m_name + QStringLiteral(": only text can be folded"));
    }
    // The three lists grow together, so one attribute index fits them all. The -1 stands until
    // finish() puts in the signal.
    m_attributes.append({QString::fromLatin1(name), std::move(column), kind, optional, flags, -1});
    m_emptyValues.append(Values::normalized(kind, optional, {}));
    m_allLoaded.append(true);
    return *this;
}

EntityDescriptor &EntityDescriptor::toMany(const char *name, EntityAccessor target, QString inverse,
                                           DeleteRule rule) {
    // The target is kept as a function and not called here, so two entities can refer to each
    // other before either is built.
    m_relations.append({QString::fromLatin1(name), RelationDescriptor::Cardinality::ToMany, target,
                        std::move(inverse), rule, -1});
    return *this;
}

EntityDescriptor &EntityDescriptor::toOne(const char *name, EntityAccessor target, QString inverse) {
    m_relations.append({QString::fromLatin1(name), RelationDescriptor::Cardinality::ToOne, target,
                        std::move(inverse), DeleteRule::Nullify, -1});
    return *this;
}

EntityDescriptor &EntityDescriptor::index(QStringList attributes) {
    m_indexes.append(std::move(attributes));
    return *this;
}

// A property without a NOTIFY signal is refused like a missing one, so a finished descriptor has a
// signal index for each entry.
static int notifyOf(const QMetaObject *metaObject, const QString &entity, const QString &name) {
    const int property = metaObject->indexOfProperty(name.toLatin1().constData());
    if (property < 0 || !metaObject->property(property).hasNotifySignal()) {
        throw StoreError(StoreError::Kind::Usage,
                         entity + QStringLiteral(": no notifying property for field ") + name);
    }
    return metaObject->property(property).notifySignalIndex();
}

// Hands the object back as an rvalue, so that the end of a chain can be moved into its lasting
// place. An attribute or relation added afterwards would keep the signal index -1.
EntityDescriptor &&EntityDescriptor::finish() {
    for (auto &attribute : m_attributes) {
        attribute.notifySignal = notifyOf(m_metaObject, m_name, attribute.name);
    }
    for (auto &relation : m_relations) {
        relation.notifySignal = notifyOf(m_metaObject, m_name, relation.name);
    }
    return std::move(*this);
}

// Matches the field name exactly, not the stored column name, which may differ.
int EntityDescriptor::attributeIndex(QStringView name) const {
    for (int i = 0; i < m_attributes.size(); ++i) {
        if (m_attributes[i].name == name) {
            return i;
        }
    }
    return -1;
}

int EntityDescriptor::relationIndex(QStringView name) const {
    for (int i = 0; i < m_relations.size(); ++i) {
        if (m_relations[i].name == name) {
            return i;
        }
    }
    return -1;
}

int EntityDescriptor::requireAttribute(QStringView name) const {
    const int index = attributeIndex(name);
    if (index < 0) {
        throw StoreError(StoreError::Kind::Usage,
                         m_name + QStringLiteral(" has no attribute ") + name.toString());
    }
    return index;
}

int EntityDescriptor::requireRelation(QStringView name) const {
    const int index = relationIndex(name);
    if (index < 0) {
        throw StoreError(StoreError::Kind::Usage,
                         m_name + QStringLiteral(" has no relation ") + name.toString());
    }
    return index;
}

// Both sides must name each other: if "items" names the inverse "folder", the target's "folder"
// must name "items" and point back to this entity. `relation` must be a valid index, such as one
// from requireRelation().
int EntityDescriptor::inverseIndex(int relation) const {
    const auto &descriptor = m_relations[relation];
    if (descriptor.inverse.isEmpty()) {
        return -1;
    }
    const auto &target = descriptor.target();
    const int inverse = target.relationIndex(descriptor.inverse);
    // Entities are compared by address, so an accessor has to return the same descriptor object on
    // each call.
    if (inverse < 0 || target.relations()[inverse].inverse != descriptor.name ||
        &target.relations()[inverse].target() != this) {
        throw StoreError(StoreError::Kind::Usage, m_name + QStringLiteral(".") + descriptor.name +
                                                      QStringLiteral(" has no matching inverse"));
    }
    return inverse;
}

// For an entity "Note" with the column "body" this gives "Note__body". It uses the stored column
// name, so renaming only the field keeps the table.
QString EntityDescriptor::sideTable(int attribute) const {
    return m_name + QStringLiteral("__") + m_attributes[attribute].column;
}

// The column "title" gives "title__fold".
QString EntityDescriptor::foldedColumn(int attribute) const {
    return m_attributes[attribute].column + QStringLiteral("__fold");
}

} // namespace Store
