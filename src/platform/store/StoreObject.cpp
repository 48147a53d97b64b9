/*
 * Holds one record's fields and relations in memory and keeps the two ends of a relation in step.
 * Values and related objects are fetched through the context on first access, then served from
 * memory. An edit calls willChange() before it writes, so that a snapshot still sees the old
 * state, and notify() after it, so that handlers read the new one. restore() and applyStored()
 * write state back without willChange(), so they don't register as edits.
 */
#include "StoreObject.h"

#include "StoreContainer.h"
#include "StoreContext.h"
#include "StoreError.h"
#include "StoreValues.h"

#include <QMetaMethod>

using namespace Store;

StoreObject::StoreObject(const EntityDescriptor &entity, QObject *parent)
    : QObject(parent), m_entity(&entity), m_values(entity.emptyValues()), m_loaded(entity.allLoaded()),
      m_relations(entity.relations().size()) {
    // Qt gives an object the block its weak pointers (QPointer) share the
    // first time one is made, and keeps it until the object is gone. A stored
    // object lives as long as its context, and screens point at it weakly
    // when they show it: made here, next to the object, the block does not
    // land among the short-lived allocations of the first screen that shows
    // the object, where it would keep a page of them from being given back.
    const QPointer<StoreObject> weak(this);
}

StoreObject::~StoreObject() = default;

bool StoreObject::isSameRecord(const StoreObject *other) const {
    if (!other || other->m_entity != m_entity) {
        return false;
    }
    if (other == this) {
        return true;
    }
    // Objects from two contexts can stand for one record, so the key and the container's file path
    // decide. Key 0 identifies no record: two such objects match only if they are the same object.
    if (m_pk == 0 || other->m_pk != m_pk || !m_context || !other->m_context) {
        return false;
    }
    return m_context->container()->filePath() == other->m_context->container()->filePath();
}

bool StoreObject::hasUnsavedChanges() const {
    return m_context &&
           (m_state == State::Inserted || m_state == State::Deleted || m_context->hasSnapshot(this));
}

// Reads a field, fetching it first if it isn't loaded. The loaded flag is set even when there was
// nothing to fetch, so an object without a context or a positive key gets a null value and isn't
// asked again.
QVariant StoreObject::fieldValue(int attribute) const {
    if (!m_loaded[attribute]) {
        auto *self = const_cast<StoreObject *>(this);
        self->m_values[attribute] =
            m_context && m_pk > 0 ? m_context->loadExternal(self, attribute) : QVariant();
        self->m_loaded[attribute] = true;
    }
    return m_values[attribute];
}

void StoreObject::setFieldValue(int attribute, const QVariant &value) {
    const auto &descriptor = m_entity->attributes()[attribute];
    const QVariant normalized = Values::normalized(descriptor.kind, descriptor.optional, value);
    // Setting an equal value makes no snapshot and sends no signal. Nullness is compared
    // separately, so a switch between null and a value counts even where == finds them equal. A
    // field not yet loaded is written without fetching its old value.
    if (m_loaded[attribute] && m_values[attribute] == normalized &&
        m_values[attribute].isNull() == normalized.isNull()) {
        return;
    }
    willChange();
    m_values[attribute] = normalized;
    m_loaded[attribute] = true;
    notify(descriptor.notifySignal);
}

const RelationDescriptor &StoreObject::checkedRelation(int relation, bool toMany) const {
    const auto &descriptor = m_entity->relations()[relation];
    if (descriptor.toMany() != toMany) {
        throw StoreError(StoreError::Kind::Usage, m_entity->name() + QStringLiteral(".") + descriptor.name +
                                                      QStringLiteral(" used with the wrong cardinality"));
    }
    return descriptor;
}

StoreObject *StoreObject::relatedObject(int relation) const {
    checkedRelation(relation, false);
    auto &state = const_cast<StoreObject *>(this)->m_relations[relation];
    if (!state.loaded) {
        // Until first access the relation is just a key in onePk. Once loaded, the weak pointer is
        // what counts, and it reads as null if the target has been destroyed.
        const auto &target = m_entity->relations()[relation].target();
        state.one = state.onePk > 0 && m_context ? m_context->loadObject(target, state.onePk) : nullptr;
        state.loaded = true;
    }
    return state.one.data();
}

std::optional<QList<StoreObject *>> StoreObject::relatedObjects(int relation) const {
    checkedRelation(relation, true);
    ensureLoaded(relation);
    const auto &state = m_relations[relation];
    if (!state.many) {
        return std::nullopt;
    }
    QList<StoreObject *> objects;
    objects.reserve(state.many->size());
    for (const auto &object : *state.many) {
        // The list holds weak pointers, so children destroyed since it was loaded are skipped.
        if (object) {
            objects.append(object.data());
        }
    }
    return objects;
}

void StoreObject::ensureLoaded(int relation) const {
    auto &state = const_cast<StoreObject *>(this)->m_relations[relation];
    if (state.loaded) {
        return;
    }
    // Without a context or a positive key there is nothing to query, and the relation becomes an
    // empty list rather than an absent one.
    QList<QPointer<StoreObject>> children;
    if (m_context && m_pk > 0) {
        for (auto *child : m_context->loadChildren(const_cast<StoreObject *>(this), relation)) {
            children.append(child);
        }
    }
    state.many = children;
    state.loaded = true;
}

// Brings both objects into one context: if just one of them has a context, the other is inserted
// there. Two objects without a context stay that way.
void StoreObject::linkContexts(StoreObject *other) {
    if (!other || other->m_context == m_context) {
        return;
    }
    if (m_context && other->m_context) {
        throw StoreError(StoreError::Kind::Usage,
                         QStringLiteral("objects of two contexts cannot be related"));
    }
    if (m_context) {
        m_context->insert(other);
    } else {
        other->m_context->insert(this);
    }
}

void StoreObject::setRelatedObject(int relation, StoreObject *target) {
    const auto &descriptor = checkedRelation(relation, false);
    if (target && &target->entity() != &descriptor.target()) {
        throw StoreError(StoreError::Kind::Usage,
                         descriptor.name + QStringLiteral(" cannot hold ") + target->entity().name());
    }
    StoreObject *current = relatedObject(relation);
    if (current == target) {
        return;
    }
    // Linking can throw, so it comes before anything is changed.
    linkContexts(target);
    const int inverse = m_entity->inverseIndex(relation);
    willChange();
    // The old parent drops this object before the pointer changes, and the new parent gains it
    // afterwards. removeChild() and addChild() edit just the list on their side and don't call
    // back here, so the update can't loop.
    if (current && inverse >= 0) {
        current->removeChild(inverse, this);
    }
    auto &state = m_relations[relation];
    state.one = target;
    // With loaded set, the key is taken from the object itself; see applyStored().
    state.onePk = 0;
    state.loaded = true;
    notify(descriptor.notifySignal);
    if (target && inverse >= 0) {
        target->addChild(inverse, this);
    }
}

// Adds the child to the list alone; its back-reference is the caller's job. A child already listed
// is left as it is, so a repeated call sends no second signal.
void StoreObject::addChild(int relation, StoreObject *child) {
    ensureLoaded(relation);
    if (m_relations[relation].many && m_relations[relation].many->contains(child)) {
        return;
    }
    willChange(); // snapshots share data with m_relations: take references only after this
    auto &state = m_relations[relation];
    if (!state.many) {
        state.many.emplace();
    }
    state.many->append(child);
    notify(m_entity->relations()[relation].notifySignal);
}

void StoreObject::removeChild(int relation, StoreObject *child) {
    ensureLoaded(relation);
    if (!m_relations[relation].many || !m_relations[relation].many->contains(child)) {
        return;
    }
    willChange();
    m_relations[relation].many->removeAll(child);
    notify(m_entity->relations()[relation].notifySignal);
}

void StoreObject::appendRelated(int relation, StoreObject *child) {
    const auto &descriptor = checkedRelation(relation, true);
    if (!child) {
        return;
    }
    if (&child->entity() != &descriptor.target()) {
        throw StoreError(StoreError::Kind::Usage,
                         descriptor.name + QStringLiteral(" cannot hold ") + child->entity().name());
    }
    child->setRelatedObject(m_entity->inverseIndex(relation), this);
    addChild(relation, child); // also when the child already pointed here
}

// Replaces the whole list. With children A and B and a wanted list of B and C, A's back-reference
// is cleared, B is untouched, and C leaves its former parent and joins this one.
void StoreObject::setRelatedObjects(int relation, const std::optional<QList<StoreObject *>> &objects) {
    const auto &descriptor = checkedRelation(relation, true);
    const int inverse = m_entity->inverseIndex(relation);
    const QList<StoreObject *> wanted = objects.value_or(QList<StoreObject *>());
    // The whole list is checked first, so a wrong entry throws before any child has moved.
    for (auto *child : wanted) {
        if (!child || &child->entity() != &descriptor.target()) {
            throw StoreError(StoreError::Kind::Usage,
                             descriptor.name + QStringLiteral(" cannot hold this object"));
        }
    }
    // Runs over a copy, since clearing a back-reference removes the child from the live list
    // through removeChild().
    for (auto *child : relatedObjects(relation).value_or(QList<StoreObject *>())) {
        if (!wanted.contains(child)) {
            child->setRelatedObject(inverse, nullptr);
        }
    }
    for (auto *child : wanted) {
        child->setRelatedObject(inverse, this);
    }
    willChange();
    auto &state = m_relations[relation];
    // The steps above already edited the list child by child; this gives it the caller's order and
    // keeps an absent list distinct from an empty one.
    if (objects) {
        state.many.emplace(wanted.begin(), wanted.end());
    } else {
        state.many.reset();
    }
    state.loaded = true;
    notify(descriptor.notifySignal);
}

void StoreObject::notify(int signalIndex) {
    if (signalIndex >= 0) {
        // Handlers run directly inside invoke() and may destroy the context, so it is held weakly
        // and tested before its own signal is sent. A negative index means there is no signal to
        // send.
        const QPointer<StoreContext> context = m_context;
        metaObject()->method(signalIndex).invoke(this, Qt::DirectConnection);
        if (context) {
            Q_EMIT context->objectChanged(this, signalIndex);
        }
    }
}

void StoreObject::willChange() {
    // Inserted objects are skipped: hasUnsavedChanges() counts them by state, without a snapshot.
    if (m_context && (m_state == State::Managed || m_state == State::Deleted)) {
        m_context->willChange(this);
    }
}

StoreObject::Snapshot StoreObject::snapshot() const {
    return Snapshot{m_values, m_loaded, m_relations};
}

void StoreObject::restore(const Snapshot &snapshot) {
    const auto &attributes = m_entity->attributes();
    for (int i = 0; i < attributes.size(); ++i) {
        // Compared before the overwrite, so just the fields that differ are signalled. The loaded
        // flag counts too.
        const bool changed = m_loaded[i] != snapshot.loaded[i] || m_values[i] != snapshot.values[i] ||
                             m_values[i].isNull() != snapshot.values[i].isNull();
        m_values[i] = snapshot.values[i];
        m_loaded[i] = snapshot.loaded[i];
        if (changed) {
            notify(attributes[i].notifySignal);
        }
    }
    const auto &relations = m_entity->relations();
    for (int i = 0; i < relations.size(); ++i) {
        const auto &before = snapshot.relations[i];
        auto &now = m_relations[i];
        const bool changed = now.loaded != before.loaded || now.one != before.one ||
                             now.onePk != before.onePk || now.many != before.many;
        now = before;
        if (changed) {
            notify(relations[i].notifySignal);
        }
    }
}

// Takes over freshly read values. Both lists are indexed by position in the descriptor, so the
// entries for external attributes and to-many relations are ignored.
void StoreObject::applyStored(const QList<QVariant> &values, const QList<qint64> &toOneKeys) {
    const auto &attributes = m_entity->attributes();
    for (int i = 0; i < attributes.size(); ++i) {
        if (attributes[i].flags & External) {
            if (m_loaded[i]) {
                m_loaded[i] = false; // reread on next access
                m_values[i] = QVariant();
            }
            continue;
        }
        if (m_values[i] != values[i] || m_values[i].isNull() != values[i].isNull()) {
            m_values[i] = values[i];
            notify(attributes[i].notifySignal);
        }
    }
    const auto &relations = m_entity->relations();
    for (int i = 0; i < relations.size(); ++i) {
        auto &state = m_relations[i];
        if (relations[i].toMany()) {
            if (state.loaded) {
                state.loaded = false; // children may have changed elsewhere; reload on next access
                state.many.reset();
                notify(relations[i].notifySignal);
            }
            continue;
        }
        // If the loaded target has key 7 and 7 is stored, the pointer stays. If 9 is stored, the
        // pointer is dropped and relatedObject() fetches 9 on next access. A stored 0 counts as
        // loaded at once, as there is nothing to fetch.
        const qint64 current = state.loaded ? (state.one ? state.one->m_pk : 0) : state.onePk;
        if (current != toOneKeys[i]) {
            state.one = nullptr;
            state.onePk = toOneKeys[i];
            state.loaded = toOneKeys[i] == 0;
            notify(relations[i].notifySignal);
        }
    }
}
