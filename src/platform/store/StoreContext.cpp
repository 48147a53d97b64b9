/*
 * Turns object operations into SQL and SQL rows back into objects. The registry maps an entity and
 * key to one object, so repeated reads hand out the same object and leave its unsaved edits alone.
 * Inserts, removals and first-change snapshots only collect in three containers until save()
 * writes them in one transaction or rollback() puts the objects back. Fetches made while changes
 * are pending write them inside a transaction, run the query and roll back, so answers include
 * unsaved work. Without pending changes, answers are remembered with the container's read stamp
 * and reused, or refreshed from the rows written since.
 */
#include "StoreContext.h"

#include "StoreBus.h"
#include "StoreContainer.h"
#include "StoreError.h"
#include "StoreValues.h"

#include <QCollator>
#include <QDataStream>
#include <QSet>
#include <QThread>
#include <QUuid>
#include <QVarLengthArray>
#include <algorithm>

using namespace Store;

namespace {

// Makes an SQL identifier. The name goes between the quotes unchanged, so it must not hold a
// double quote itself.
QString quotedName(const QString &name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Gives a list for VALUES or IN: 3 becomes "?, ?, ?", and 0 becomes an empty text.
QString placeholders(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i) {
        marks.append(QStringLiteral("?"));
    }
    return marks.join(QStringLiteral(", "));
}

// Orders two values of one kind; absent values come first.
int compareValues(Kind kind, const QVariant &a, const QVariant &b, const QCollator *collator) {
    // With only a absent this gives 0 - 1 = -1, so a comes first; with both absent it gives 0 and
    // the next sort key decides.
    if (a.isNull() || b.isNull()) {
        return int(b.isNull()) - int(a.isNull());
    }
    switch (kind) {
    case Kind::Text:
        // Without a collator the texts are compared by their UTF-16 code units, so case matters
        // and "Z" sorts before "a".
        return collator ? collator->compare(a.toString(), b.toString()) : a.toString().compare(b.toString());
    case Kind::Uuid:
        return a.value<QUuid>().toString().compare(b.value<QUuid>().toString());
    case Kind::Date: {
        // Dates compare as moments in time, so one instant written in two time zones counts as
        // equal.
        const auto x = a.toDateTime().toMSecsSinceEpoch(), y = b.toDateTime().toMSecsSinceEpoch();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case Kind::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case Kind::Int64:
    case Kind::Bool: {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case Kind::Bytes:
        return a.toByteArray().compare(b.toByteArray());
    }
    return 0;
}

} // namespace

// For statements whose rows are of no interest. The Statement ends with this function, which hands
// the kept prepared statement back for its next use.
void StoreContext::run(const QString &sql, const QVariantList &values, StoreError::Kind failure) {
    StoreContainer::Statement statement(*m_container, sql, values, failure);
}

StoreContext::StoreContext(QSharedPointer<StoreContainer> container, QObject *parent)
    : QObject(parent), m_container(std::move(container)) {}

StoreContext::~StoreContext() {
    // Children (the objects) are destroyed by QObject after this; none may call back.
    for (auto *child : findChildren<StoreObject *>(Qt::FindDirectChildrenOnly)) {
        child->m_context = nullptr;
    }
}

void StoreContext::checkThread() const {
    // The objects and the containers of pending changes have no lock, so the context is to be used
    // on the thread it lives in. The assertion is compiled out of builds without Qt's debug
    // checks.
    Q_ASSERT_X(QThread::currentThread() == thread(), "StoreContext", "used off its thread");
}

void StoreContext::checkEntity(const EntityDescriptor &entity) const {
    if (!m_container->hasEntity(entity)) {
        throw StoreError(StoreError::Kind::Usage,
                         entity.name() + QStringLiteral(" is not in this store's schema"));
    }
}

bool StoreContext::hasChanges() const {
    // A snapshot alone counts as a change, even when the object's values have since been set back
    // to what they were; writeUpdate then finds nothing to write.
    return !m_inserted.isEmpty() || !m_deleted.isEmpty() || !m_snapshots.isEmpty();
}

bool StoreContext::hasSnapshot(const StoreObject *object) const {
    return m_snapshots.contains(object);
}

// Has to run before the value is altered. Only the first call since the last save or rollback
// takes a snapshot, so it holds the saved state and not some step between two edits.
void StoreContext::willChange(StoreObject *object) {
    if (!m_snapshots.contains(object)) {
        m_snapshots.insert(object, object->snapshot());
    }
}

// ---- insert and remove ------------------------------------------------------

void StoreContext::insert(StoreObject *object) {
    checkThread();
    if (!object) {
        return;
    }
    checkEntity(object->entity());
    if (object->m_context && object->m_context != this) {
        throw StoreError(StoreError::Kind::Usage, QStringLiteral("the object belongs to another context"));
    }
    switch (object->m_state) {
    case StoreObject::State::Inserted:
    case StoreObject::State::Managed:
        // Returning here also ends the recursion below: a child that points back at its parent
        // finds the parent already marked Inserted.
        return;
    case StoreObject::State::Removed:
        throw StoreError(StoreError::Kind::Usage,
                         QStringLiteral("a deleted record cannot be inserted again"));
    // A removal reaches the file only at save, so the row is still there and the object can go
    // back to Managed. Objects removed along with it by a cascade keep their own state.
    case StoreObject::State::Deleted:
        m_deleted.removeOne(object);
        object->m_state = StoreObject::State::Managed;
        return;
    case StoreObject::State::Transient:
        break;
    }
    // The state is set before the relations are walked, because the recursive calls rely on it to
    // stop. From here the context is also the QObject parent and destroys the object with itself.
    object->m_context = this;
    object->m_state = StoreObject::State::Inserted;
    object->setParent(this);
    m_inserted.append(object);
    // Everything reachable through the relations comes along. An object left outside this context
    // has no key as far as keyOf is concerned, and the column pointing at it would be written as
    // NULL. Children destroyed meanwhile show as null pointers and are passed over.
    const auto &relations = object->entity().relations();
    for (int i = 0; i < relations.size(); ++i) {
        const auto &state = object->m_relations[i];
        if (relations[i].toMany()) {
            for (const auto &child : state.many.value_or(QList<QPointer<StoreObject>>())) {
                if (child) {
                    insert(child.data());
                }
            }
        } else if (state.one) {
            insert(state.one.data());
        }
    }
}

// Makes the object transient again with its attribute values kept and its relations emptied. The
// QObject parent isn't changed, so the context still destroys the object unless it is given
// another parent.
void StoreContext::detach(StoreObject *object) {
    object->m_context = nullptr;
    object->m_state = StoreObject::State::Transient;
    for (auto &state : object->m_relations) {
        state = StoreObject::RelationState{};
    }
}

void StoreContext::remove(StoreObject *object) {
    checkThread();
    // Removing a record twice is harmless: the second call changes nothing.
    if (!object || object->m_state == StoreObject::State::Deleted ||
        object->m_state == StoreObject::State::Removed) {
        return;
    }
    // A transient object has no context and therefore ends up here too.
    if (object->m_context != this) {
        throw StoreError(StoreError::Kind::Usage, QStringLiteral("the object is not in this context"));
    }
    const auto &entity = object->entity();
    const auto &relations = entity.relations();
    for (int i = 0; i < relations.size(); ++i) {
        const int inverse = entity.inverseIndex(i);
        if (relations[i].toMany()) {
            // The loop walks a list of its own, because removing a child or clearing its relation
            // can change the list held by this object.
            for (auto *child : object->relatedObjects(i).value_or(QList<StoreObject *>())) {
                if (relations[i].deleteRule == DeleteRule::Cascade) {
                    remove(child);
                } else {
                    child->setRelatedObject(inverse, nullptr);
                }
            }
        } else if (inverse >= 0) {
            // The other side's child list has to lose this object too, or the parent would go on
            // listing a record that is to be deleted.
            if (auto *parent = object->relatedObject(i)) {
                parent->removeChild(inverse, object);
            }
        }
    }
    // An object that was not saved yet has no row to delete, so it is simply forgotten and may be
    // inserted again later.
    if (object->m_state == StoreObject::State::Inserted) {
        m_inserted.removeOne(object);
        detach(object);
        return;
    }
    // The object stays in the registry until save, so a fetch that meets its row finds this object
    // and can hide it by its state.
    object->m_state = StoreObject::State::Deleted;
    m_deleted.append(object);
}

// ---- reading ------------------------------------------------------------------

std::optional<qint64> StoreContext::keyOf(StoreObject *object, const Keys &keys) const {
    // An object of another context answers no key, even when it has one there. For an object of
    // this context its saved key counts first, then the key its row got during the current write:
    // an insert given row 12 has no m_pk yet but is found in `keys` as 12.
    if (!object || object->m_context != this) {
        return std::nullopt;
    }
    if (object->m_pk > 0) {
        return object->m_pk;
    }
    const auto found = keys.constFind(object);
    return found == keys.constEnd() ? std::nullopt : std::optional<qint64>(*found);
}

// The column order is a contract with materialize, which reads by position: pk, then the
// attributes kept in the table, then the to-one relations. Two plain attributes, one external and
// one to-one relation give four columns: pk at 0, the attributes at 1 and 2, the relation at 3.
// Change both methods together.
QString StoreContext::selectColumns(const EntityDescriptor &entity) const {
    QStringList columns{QStringLiteral("pk")};
    for (const auto &attribute : entity.attributes()) {
        if (!(attribute.flags & External)) {
            columns.append(quotedName(attribute.column));
        }
    }
    for (const auto &relation : entity.relations()) {
        if (!relation.toMany()) {
            columns.append(quotedName(relation.column()));
        }
    }
    return columns.join(QStringLiteral(", "));
}

StoreObject *StoreContext::materialize(const EntityDescriptor &entity, const StoreContainer::Statement &row,
                                       const Keys &keys) {
    // The row must come from a SELECT over selectColumns of the same entity; the positions below
    // depend on it.
    const qint64 pk = row.key(0);
    // Without this check a second object would be made for the row of an unsaved insert and
    // registered under a key that the rollback takes back.
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        if (it.value() == pk && &it.key()->entity() == &entity) {
            return it.key(); // a pending insert, seen inside the fetch's transaction
        }
    }
    const auto &attributes = entity.attributes();
    const auto &relations = entity.relations();
    // Each value made in its place: a home load makes tens of thousands.
    QList<QVariant> values;
    values.reserve(attributes.size());
    // Position 0 is the key. An external attribute has no column here and gets an empty
    // placeholder, which keeps `values` aligned with the attribute indexes while `column` moves
    // only for columns really selected.
    int column = 1;
    for (qsizetype i = 0; i < attributes.size(); ++i) {
        if (attributes[i].flags & External) {
            values.emplace_back();
        } else {
            values.emplace_back(row.field(attributes[i].kind, column++));
        }
    }
    // One entry per relation. It stays 0 for a to-many relation and is also 0 for a NULL column,
    // so 0 means no target throughout.
    QVarLengthArray<qint64, 8> toOneKeys(relations.size(), 0);
    for (qsizetype i = 0; i < relations.size(); ++i) {
        if (!relations[i].toMany()) {
            toOneKeys[i] = row.key(column++);
        }
    }
    // One lookup finds the record's object or the place for a new one.
    StoreObject *&slot = m_registry[&entity][pk];
    if (slot) {
        StoreObject *object = slot;
        // Unsaved edits outrank the stored row; applying the row here would silently undo them.
        if (!object->hasUnsavedChanges()) {
            object->applyStored(values, QList<qint64>(toOneKeys.cbegin(), toOneKeys.cend()));
        }
        return object;
    }
    // create() must not reach into the registry: `slot` is a reference into the hash, and an
    // insertion could move the entry it refers to.
    StoreObject *object = entity.create();
    slot = object; // nothing above touched the registry since the lookup
    object->setParent(this);
    object->m_context = this;
    object->m_state = StoreObject::State::Managed;
    object->m_pk = pk;
    object->m_values = std::move(values);
    // Marks the placeholder as not read. writeUpdate skips attributes that aren't loaded, so the
    // empty value is not written over the stored data.
    for (int i = 0; i < attributes.size(); ++i) {
        if (attributes[i].flags & External) {
            object->m_loaded[i] = false;
        }
    }
    for (int i = 0; i < relations.size(); ++i) {
        auto &state = object->m_relations[i];
        // A to-one relation with key 7 stays unloaded and remembers 7; with key 0 there is nothing
        // to look up, so it counts as loaded and empty. To-many relations start unloaded.
        state.onePk = toOneKeys[i];
        state.loaded = !relations[i].toMany() && toOneKeys[i] == 0;
    }
    return object;
}

// Appends the bound values in the order of their placeholders, so a caller may only add values for
// placeholders that come after the condition. Objects named in the predicate are turned into keys
// through keyOf, which lets a condition refer to an insert still being written.
QString StoreContext::whereClause(const EntityDescriptor &entity, const FetchDescriptor &descriptor,
                                  const Keys &keys, QVariantList &values) const {
    const auto sql =
        descriptor.predicate.compile(entity, [&](StoreObject *object) { return keyOf(object, keys); });
    values.append(sql.values);
    return sql.where;
}

// Answers a fetch by the cheapest way that applies: the remembered answer, a refresh of only the
// rows written since, keys first and rows second, or a plain read row by row. Sorting with a
// collator happens afterwards on the objects.
QList<StoreObject *> StoreContext::select(const EntityDescriptor &entity, const FetchDescriptor &descriptor,
                                          const Keys &keys) {
    QVariantList values;
    const QString columns = selectColumns(entity);
    // Both texts go in through one arg() call, which replaces them in a single pass; chained calls
    // would take a "%1" inside the first text for a placeholder. The call also fills `values`,
    // before the limit and offset are added.
    const QString from =
        QStringLiteral(" FROM %1 WHERE %2").arg(quotedName(entity.name()), whereClause(entity, descriptor, keys, values));
    QString sql = QStringLiteral("SELECT ") + columns + from;
    QString keySql = QStringLiteral("SELECT pk") + from; // the answer's keys in its order
    const bool wholeAnswer = !descriptor.limit && descriptor.offset <= 0;
    // One localized key moves the whole sort to QCollator and the objects. The limit and offset
    // must then wait as well, since cutting in the database would happen before the order is
    // known.
    const bool inMemorySort = std::any_of(descriptor.sortBy.begin(), descriptor.sortBy.end(),
                                          [](const SortDescriptor &sort) { return sort.localized; });
    QList<int> sortAttributes;
    for (const auto &sort : descriptor.sortBy) {
        const int index = entity.requireAttribute(sort.attribute);
        // Their data lies in a side table that this SELECT does not read.
        if (entity.attributes()[index].flags & External) {
            throw StoreError(StoreError::Kind::Usage, QStringLiteral("external attributes cannot be sorted"));
        }
        sortAttributes.append(index);
    }
    // A whole answer in the order of sort keys is read in two passes: its keys
    // in order (from an index on the sort keys when there is one, which holds
    // the key too), then its rows as the table holds them. Sorting whole rows,
    // or walking that index with one table lookup per row, costs more.
    const bool keysThenRows = wholeAnswer && !inMemorySort && !sortAttributes.isEmpty();
    QString rowSql = sql; // what is run for the rows; `sql` names the answer
    if (!inMemorySort) {
        QStringList order;
        for (int i = 0; i < sortAttributes.size(); ++i) {
            order.append(quotedName(entity.attributes()[sortAttributes[i]].column) +
                         (descriptor.sortBy[i].order == SortDescriptor::Descending ? QStringLiteral(" DESC")
                                                                                   : QStringLiteral(" ASC")));
        }
        // Ties keep insertion order, reversed after a descending key so that an
        // index on the sort keys can serve the whole order.
        const bool lastDescending =
            !descriptor.sortBy.isEmpty() && descriptor.sortBy.last().order == SortDescriptor::Descending;
        // Sorting by one descending key gives ORDER BY that column DESC, pk DESC; without sort
        // keys the order is just pk ASC. The key is unique, so the order is fully determined.
        order.append(lastDescending ? QStringLiteral("pk DESC") : QStringLiteral("pk ASC"));
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
        keySql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
        // SQLite takes an OFFSET only together with a LIMIT, and a negative LIMIT means no limit:
        // an offset of 20 alone becomes LIMIT -1 OFFSET 20. A negative limit from the caller is
        // raised to 0 and gives no rows. The key query gets neither, as it serves whole answers
        // only.
        if (descriptor.limit || descriptor.offset > 0) {
            sql += QStringLiteral(" LIMIT ? OFFSET ?");
            values.append(descriptor.limit ? qMax<qint64>(0, *descriptor.limit) : qint64(-1));
            values.append(qMax<qint64>(0, descriptor.offset));
        }
        if (!keysThenRows) {
            rowSql = sql;
        }
    }
    const EarlierRead read = earlierRead(entity, sql, values);
    if (read.current()) {
        return read.earlier->objects;
    }
    // Without a limit a row is in the answer for its own values only: when
    // the file moved by this container's saves alone, the rows they wrote
    // are read again and every other one is taken from the earlier answer.
    if (wholeAnswer && !inMemorySort && read.movedByOwnSavesOnly()) {
        // When the container can't name the written rows it answers nullopt, and the full read
        // below takes over.
        if (const auto written = m_container->keysWrittenSince(entity, read.earlier->stamp.local)) {
            QList<StoreObject *> objects = reselect(entity, keySql, values, *written);
            remember(read, {read.stamp, objects, 0, {}});
            return objects;
        }
    }
    QList<StoreObject *> objects =
        keysThenRows ? selectByKeys(entity, keySql, rowSql, values, keys) : QList<StoreObject *>();
    if (!keysThenRows) {
        StoreContainer::Statement query(*m_container, rowSql, values, StoreError::Kind::Fetch);
        while (query.next()) {
            objects.append(materialize(entity, query, keys));
        }
    }
    // Outside a transaction with our pending changes, hide what this context deleted.
    objects.removeIf([](StoreObject *object) { return object->m_state == StoreObject::State::Deleted; });
    if (inMemorySort) {
        QCollator collator;
        // Case is ignored and digits compare as numbers, so "Item 9" comes before "Item 10".
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(true);
        // The sort is stable, so objects equal in every sort key keep the order in which their
        // rows were read.
        std::stable_sort(objects.begin(), objects.end(), [&](StoreObject *a, StoreObject *b) {
            for (int i = 0; i < sortAttributes.size(); ++i) {
                const auto &attribute = entity.attributes()[sortAttributes[i]];
                int result = compareValues(attribute.kind, a->fieldValue(sortAttributes[i]),
                                           b->fieldValue(sortAttributes[i]),
                                           descriptor.sortBy[i].localized ? &collator : nullptr);
                // Turning the sign also moves absent values from the front to the back, as SQLite
                // does for DESC.
                if (descriptor.sortBy[i].order == SortDescriptor::Descending) {
                    result = -result;
                }
                if (result != 0) {
                    return result < 0;
                }
            }
            return false;
        });
        // The offset is held within the list: 12 with 10 objects becomes 10 and leaves nothing. A
        // length of -1 makes mid() take everything to the end.
        const qint64 offset = qBound<qint64>(0, descriptor.offset, objects.size());
        objects = objects.mid(offset, descriptor.limit ? qMax<qint64>(0, *descriptor.limit) : -1);
    }
    remember(read, {read.stamp, objects, 0, {}});
    return objects;
}

// The first query gives the keys in answer order, the second the rows in whatever order the table
// yields them. Each object is put straight into the place its key has in the first list, so no
// rows are sorted.
QList<StoreObject *> StoreContext::selectByKeys(const EntityDescriptor &entity, const QString &keySql,
                                                const QString &rowSql, const QVariantList &values,
                                                const Keys &keys) {
    // Both passes read one snapshot of the file: a commit elsewhere between
    // them would otherwise order rows by values they no longer hold.
    const bool ownTransaction = !m_container->inTransaction();
    // SQLite refuses a BEGIN inside a transaction, and withPendingChanges may have opened one
    // already. That one gives the same single snapshot, and ending it is left to its owner.
    if (ownTransaction) {
        run(QStringLiteral("BEGIN"), {}, StoreError::Kind::Fetch);
    }
    QList<StoreObject *> objects;
    try {
        QList<qint64> order;
        {
            StoreContainer::Statement query(*m_container, keySql, values, StoreError::Kind::Fetch);
            while (query.next()) {
                order.append(query.key(0));
            }
        }
        // Each key's place in the answer: by offset from the smallest key when
        // the keys are dense (as the store hands them out), else by hash.
        const auto [low, high] = std::minmax_element(order.cbegin(), order.cend());
        // Keys 3, 4 and 6 span 3, less than 4 * 3, and use a plain list of 4 places. Keys 1 and
        // 1000 span 999, not less than 8, and go to the hash. The bound keeps the list to at most
        // four places per key. The emptiness test comes first because an empty list has no
        // smallest or largest key to read.
        const bool dense = !order.isEmpty() && quint64(*high - *low) < quint64(4 * order.size());
        QList<qsizetype> denseSlots(dense ? *high - *low + 1 : 0, -1);
        QHash<qint64, qsizetype> hashedSlots;
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (dense) {
                denseSlots[order[i] - *low] = i;
            } else {
                hashedSlots.insert(order[i], i);
            }
        }
        // Answers -1 for a key that the first query did not give; the range test keeps the list
        // index valid.
        const auto placeOf = [&](qint64 pk) -> qsizetype {
            if (dense) {
                return pk >= *low && pk <= *high ? denseSlots[pk - *low] : -1;
            }
            return hashedSlots.value(pk, -1);
        };
        // New entries are null pointers, so a place whose row doesn't turn up can be recognised
        // and dropped at the end.
        objects.resize(order.size());
        // Room for every row at once, not grown row by row.
        auto &registered = m_registry[&entity];
        registered.reserve(registered.size() + order.size());
        {
            // The block ends this statement before the COMMIT. A SELECT still open would keep the
            // read snapshot in use beyond it.
            StoreContainer::Statement query(*m_container, rowSql, values, StoreError::Kind::Fetch);
            while (query.next()) {
                if (const qsizetype place = placeOf(query.key(0)); place >= 0) {
                    objects[place] = materialize(entity, query, keys);
                }
            }
        }
        if (ownTransaction) {
            run(QStringLiteral("COMMIT"), {}, StoreError::Kind::Fetch);
        }
    } catch (...) {
        // Only a transaction begun here is rolled back; one of the caller's would lose the pending
        // writes it still needs.
        if (ownTransaction) {
            try {
                run(QStringLiteral("ROLLBACK"), {}, StoreError::Kind::Fetch);
            } catch (const StoreError &) {
                // The failure above is what counts.
            }
        }
        throw;
    }
    objects.removeAll(nullptr); // none within one snapshot
    return objects;
}

// Refreshes an earlier answer. The key query settles anew which rows belong and in what order,
// while row contents are read only for keys in `written` or without an object; the other objects
// already show what is stored.
QList<StoreObject *> StoreContext::reselect(const EntityDescriptor &entity, const QString &keySql,
                                            const QVariantList &values, const QSet<qint64> &written) {
    QList<qint64> order;
    QList<qint64> wanted;
    {
        StoreContainer::Statement query(*m_container, keySql, values, StoreError::Kind::Fetch);
        // Used only within this block. The entry is looked up again further down, because
        // materialize can add to the registry in between.
        const auto &registered = m_registry[&entity];
        while (query.next()) {
            const qint64 pk = query.key(0);
            order.append(pk);
            if (written.contains(pk) || !registered.contains(pk)) {
                wanted.append(pk);
            }
        }
    }
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE pk IN (%3)")
                            .arg(selectColumns(entity), quotedName(entity.name()), placeholders(prefetchChunk));
    // With a chunk size of 4, five keys take two runs: the first four, then the fifth key four
    // times over. IN gives a row once however often its key is listed.
    for (qsizetype start = 0; start < wanted.size(); start += prefetchChunk) {
        QVariantList chunk;
        for (qsizetype i = start; i < start + prefetchChunk; ++i) {
            // A short last chunk repeats its last key: one statement text for every chunk.
            chunk.append(wanted[qMin(i, wanted.size() - 1)]);
        }
        StoreContainer::Statement query(*m_container, sql, chunk, StoreError::Kind::Fetch);
        while (query.next()) {
            materialize(entity, query, {});
        }
    }
    QList<StoreObject *> objects;
    objects.reserve(order.size());
    const auto &registered = m_registry[&entity];
    for (const qint64 pk : std::as_const(order)) {
        if (auto *object = registered.value(pk)) { // a row gone meanwhile is left out
            objects.append(object);
        }
    }
    return objects;
}

// The bytes of text and values together form the cache key. QDataStream writes each variant with
// its type, so a bound number 1 and a bound text "1" give different keys.
QByteArray StoreContext::keyOfRead(const QString &sql, const QVariantList &values) {
    QByteArray key;
    QDataStream stream(&key, QIODevice::WriteOnly);
    stream << sql << values;
    return key;
}

StoreContext::EarlierRead StoreContext::earlierRead(const EntityDescriptor &entity, const QString &sql,
                                                    const QVariantList &values) const {
    EarlierRead read;
    // With pending changes a query sees values that are rolled back right after, so its answer is
    // neither looked up nor remembered. The result then carries no key, stamp or earlier answer.
    read.reusable = !hasChanges();
    if (read.reusable) {
        read.key = keyOfRead(sql, values);
        // The stamp is taken before the query runs. A commit by another connection during the read
        // then makes the remembered answer look outdated, which costs a new read; a stamp taken
        // afterwards could pass old rows off as current.
        read.stamp = m_container->readStamp(entity);
        const auto found = m_reads.constFind(read.key);
        if (found != m_reads.constEnd()) {
            read.earlier = *found;
        }
    }
    return read;
}

void StoreContext::remember(const EarlierRead &read, Read answer) {
    if (read.reusable) {
        rememberRead(read.key, std::move(answer));
    }
}

void StoreContext::rememberRead(const QByteArray &key, Read read) {
    // A full cache is emptied as a whole when a new key arrives, without tracking which entries
    // are in use. Replacing the answer of a known key doesn't trigger this.
    if (m_reads.size() >= maxReads && !m_reads.contains(key)) {
        m_reads.clear();
    }
    m_reads.insert(key, std::move(read));
}

// Runs `work` so that it sees unsaved changes as if they were saved. `work` gets the keys that the
// pending inserts received for the time of the transaction; they are not stored in the objects,
// since the rollback makes them void.
template <typename Work>
auto StoreContext::withPendingChanges(Work work) -> decltype(work(std::declval<const Keys &>())) {
    if (hasChanges()) {
        // Write the pending changes inside a transaction that is always rolled
        // back, so the query sees them exactly as a save would leave the file.
        run(QStringLiteral("BEGIN IMMEDIATE"), {}, StoreError::Kind::Fetch);
        Keys keys;
        try {
            // The same writing code as in save(), so unique-value updates and the database's
            // cascades show in the query just as they would after saving.
            writePending(keys);
            auto result = work(keys);
            run(QStringLiteral("ROLLBACK"), {}, StoreError::Kind::Fetch);
            return result;
        } catch (const StoreError &error) {
            run(QStringLiteral("ROLLBACK"), {}, StoreError::Kind::Fetch);
            // The write statements fail with kind Save and the queries with Fetch, so the kind
            // tells the two apart. A failed query goes to the caller; a failed write falls through
            // to the read below.
            if (error.kind() != StoreError::Kind::Save) {
                throw;
            }
            // Pending changes that cannot be written: answer from the saved state.
        }
    }
    // Without keys a predicate that names an unsaved object finds no key for it, which fits a file
    // that doesn't hold its row.
    return work(Keys());
}

QList<StoreObject *> StoreContext::fetch(const EntityDescriptor &entity, const FetchDescriptor &descriptor) {
    checkThread();
    checkEntity(entity);
    return withPendingChanges([&](const Keys &keys) { return select(entity, descriptor, keys); });
}

qint64 StoreContext::fetchCount(const EntityDescriptor &entity, const FetchDescriptor &descriptor) {
    checkThread();
    checkEntity(entity);
    return withPendingChanges([&](const Keys &keys) {
        QVariantList values;
        const QString where = whereClause(entity, descriptor, keys, values);
        QString sql;
        // COUNT(*) gives a single row, so the limit has to act inside the subquery, on the rows
        // being counted. With 10 matches, offset 8 and limit 5 the count is 2. Sort keys are left
        // out because they can't change a count.
        if (descriptor.limit || descriptor.offset > 0) {
            sql = QStringLiteral("SELECT COUNT(*) FROM (SELECT pk FROM %1 WHERE %2 LIMIT ? OFFSET ?)")
                      .arg(quotedName(entity.name()), where);
            values.append(descriptor.limit ? qMax<qint64>(0, *descriptor.limit) : qint64(-1));
            values.append(qMax<qint64>(0, descriptor.offset));
        } else {
            sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(quotedName(entity.name()), where);
        }
        const EarlierRead read = earlierRead(entity, sql, values);
        if (read.current()) {
            return read.earlier->count;
        }
        qint64 count = 0;
        {
            StoreContainer::Statement query(*m_container, sql, values, StoreError::Kind::Fetch);
            count = query.next() ? query.key(0) : qint64(0);
        }
        remember(read, {read.stamp, {}, count, {}});
        return count;
    });
}

// A missing row means the value is null, the counterpart of writeExternal, which deletes the row
// for a null value.
QVariant StoreContext::loadExternal(StoreObject *object, int attribute) {
    const auto &entity = object->entity();
    StoreContainer::Statement query(
        *m_container,
        QStringLiteral("SELECT data FROM %1 WHERE owner = ?").arg(quotedName(entity.sideTable(attribute))),
        {object->m_pk}, StoreError::Kind::Fetch);
    return query.next() ? Values::fromColumn(Kind::Bytes, query.value(0)) : QVariant();
}

// A registered object is handed out without a query, whatever unsaved state it has. Null means the
// file holds no row with this key.
StoreObject *StoreContext::loadObject(const EntityDescriptor &entity, qint64 pk) {
    if (auto *object = m_registry.value(&entity).value(pk)) {
        return object;
    }
    StoreContainer::Statement query(*m_container,
                                    QStringLiteral("SELECT %1 FROM %2 WHERE pk = ?")
                                        .arg(selectColumns(entity), quotedName(entity.name())),
                                    {pk}, StoreError::Kind::Fetch);
    return query.next() ? materialize(entity, query, {}) : nullptr;
}

// Fills a to-one relation for many objects with a few queries in place of one per object: collect
// the missing target keys, read them in chunks, then link each object from the registry.
void StoreContext::prefetchRelated(const QList<StoreObject *> &objects, QStringView relation) {
    checkThread();
    // The keys to read, by target entity, in first-seen order.
    QHash<const EntityDescriptor *, QList<qint64>> wanted;
    // Goes along with `wanted`: the set finds repeated keys quickly, the list keeps their order. A
    // hundred objects pointing at one target add a single key.
    QHash<const EntityDescriptor *, QSet<qint64>> seen;
    for (StoreObject *object : objects) {
        if (!object || object->m_context != this) {
            continue;
        }
        const int index = object->entity().requireRelation(relation);
        object->checkedRelation(index, false);
        const auto &state = object->m_relations[index];
        // Nothing to read when the relation is already resolved or the stored key says there is no
        // target.
        if (state.loaded || state.onePk <= 0) {
            continue;
        }
        const auto *target = &object->entity().relations()[index].target();
        if (!m_registry.value(target).contains(state.onePk) && !seen[target].contains(state.onePk)) {
            seen[target].insert(state.onePk);
            wanted[target].append(state.onePk);
        }
    }
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
        const EntityDescriptor &entity = *it.key();
        const QList<qint64> &keys = it.value();
        const QString sql =
            QStringLiteral("SELECT %1 FROM %2 WHERE pk IN (%3)")
                .arg(selectColumns(entity), quotedName(entity.name()), placeholders(prefetchChunk));
        for (qsizetype start = 0; start < keys.size(); start += prefetchChunk) {
            QVariantList values;
            for (qsizetype i = start; i < start + prefetchChunk; ++i) {
                // A short last chunk repeats its last key: one statement text for every chunk.
                values.append(keys[qMin(i, keys.size() - 1)]);
            }
            StoreContainer::Statement query(*m_container, sql, values, StoreError::Kind::Fetch);
            while (query.next()) {
                const qint64 pk = query.key(0);
                if (!m_registry.value(&entity).contains(pk)) {
                    materialize(entity, query, {});
                }
            }
        }
    }
    for (StoreObject *object : objects) {
        if (!object || object->m_context != this) {
            continue;
        }
        const int index = object->entity().requireRelation(relation);
        auto &state = object->m_relations[index];
        if (state.loaded) {
            continue;
        }
        const auto *target = &object->entity().relations()[index].target();
        // A key whose row wasn't found gives a null target. The relation counts as loaded all the
        // same, so it then reads as empty.
        state.one = state.onePk > 0 ? m_registry.value(target).value(state.onePk) : nullptr;
        state.loaded = true;
    }
}

// Answers only the keys of the rows that satisfy the predicate, without making objects for them.
StoreKeySet StoreContext::matchingKeys(const EntityDescriptor &entity, const Predicate &predicate,
                                      const Keys &keys) {
    QVariantList values;
    const QString where = whereClause(entity, FetchDescriptor(predicate), keys, values);
    const QString sql = QStringLiteral("SELECT pk FROM %1 WHERE %2").arg(quotedName(entity.name()), where);
    const EarlierRead read = earlierRead(entity, sql, values);
    if (read.current()) {
        return read.earlier->keys;
    }
    // Moved by this container's saves alone: only the rows they wrote are tested again.
    if (read.movedByOwnSavesOnly()) {
        if (const auto written = m_container->keysWrittenSince(entity, read.earlier->stamp.local)) {
            // Starts from the earlier set, takes out each written key and puts back those that
            // still match. From {1, 2, 3} with rows 2 and 5 written, and only 5 matching now,
            // comes {1, 3, 5}. A deleted row stays out because the query no longer finds it.
            StoreKeySet matching = read.earlier->keys;
            for (const qint64 key : *written) {
                matching.remove(key);
            }
            const QList<qint64> retest(written->begin(), written->end());
            // The parentheses keep an OR inside the condition from escaping the key list. The key
            // placeholders stand before the condition, so the chunk's keys are bound first and the
            // predicate's values after them.
            const QString retestSql = QStringLiteral("SELECT pk FROM %1 WHERE pk IN (%2) AND (%3)")
                                          .arg(quotedName(entity.name()), placeholders(prefetchChunk), where);
            for (qsizetype start = 0; start < retest.size(); start += prefetchChunk) {
                QVariantList chunk;
                for (qsizetype i = start; i < start + prefetchChunk; ++i) {
                    chunk.append(retest[qMin(i, retest.size() - 1)]);
                }
                chunk.append(values);
                StoreContainer::Statement query(*m_container, retestSql, chunk, StoreError::Kind::Fetch);
                while (query.next()) {
                    matching.insert(query.key(0));
                }
            }
            remember(read, {read.stamp, {}, 0, matching});
            return matching;
        }
    }
    QList<qint64> found;
    {
        StoreContainer::Statement query(*m_container, sql, values, StoreError::Kind::Fetch);
        while (query.next()) {
            found.append(query.key(0));
        }
    }
    const StoreKeySet matching(found);
    remember(read, {read.stamp, {}, 0, matching});
    return matching;
}

// Keeps the objects whose to-one target satisfies the predicate, in their given order, by
// comparing keys. The targets themselves are not loaded. Objects of another context and those
// without a target are dropped.
QList<StoreObject *> StoreContext::filterByRelated(const QList<StoreObject *> &objects, QStringView relation,
                                                   const Predicate &predicate) {
    checkThread();
    return withPendingChanges([&](const Keys &keys) {
        QHash<const EntityDescriptor *, StoreKeySet> matching; // by target entity
        QList<StoreObject *> kept;
        kept.reserve(objects.size());
        const EntityDescriptor *lastEntity = nullptr; // the objects are usually of one entity
        int index = -1;
        const StoreKeySet *targets = nullptr; // the matching keys of the last entity's target
        for (StoreObject *object : objects) {
            if (!object || object->m_context != this) {
                continue;
            }
            // The relation's index and target depend on the object's entity, so both are worked
            // out again when it changes. `matching` still spares a second query when two entities
            // point at the same target entity.
            if (&object->entity() != lastEntity) {
                lastEntity = &object->entity();
                index = lastEntity->requireRelation(relation);
                object->checkedRelation(index, false);
                targets = nullptr;
            }
            const auto &state = std::as_const(object->m_relations)[index];
            // A loaded relation may have been changed in memory, so its object decides, including
            // an insert that has a key only in `keys`. An unloaded one still has the stored key.
            const std::optional<qint64> target =
                state.loaded ? keyOf(state.one.data(), keys)
                             : (state.onePk > 0 ? std::optional<qint64>(state.onePk) : std::nullopt);
            if (!target) {
                continue;
            }
            if (!targets) {
                const EntityDescriptor *entity = &lastEntity->relations()[index].target();
                auto found = matching.find(entity);
                if (found == matching.end()) {
                    checkEntity(*entity);
                    found = matching.insert(entity, matchingKeys(*entity, predicate, keys));
                }
                // The pointer leads into the hash, where an insertion could move the value. That
                // is fine here because `matching` grows only while `targets` is null.
                targets = &found.value();
            }
            if (targets->contains(*target)) {
                kept.append(object);
            }
        }
        return kept;
    });
}

// Finds the children through their column that points back at the parent, in key order. The query
// runs on the file as it is, so unsaved changes come in only through the check on each child.
QList<StoreObject *> StoreContext::loadChildren(StoreObject *parent, int relation) {
    const auto &descriptor = parent->entity().relations()[relation];
    const auto &childEntity = descriptor.target();
    const int inverse = parent->entity().inverseIndex(relation);
    QList<StoreObject *> children;
    StoreContainer::Statement query(*m_container,
                                    QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY pk")
                                        .arg(selectColumns(childEntity), quotedName(childEntity.name()),
                                             quotedName(childEntity.relations()[inverse].column())),
                                    {parent->m_pk}, StoreError::Kind::Fetch);
    while (query.next()) {
        StoreObject *child = materialize(childEntity, query, {});
        const auto &state = child->m_relations[inverse];
        // A child with unsaved edits keeps them in materialize, so its relation can differ from
        // the row. A row that names parent 4 is left out when its object has been moved to parent
        // 9 in memory.
        const bool pointsHere = state.loaded ? state.one == parent : state.onePk == parent->m_pk;
        if (pointsHere && child->m_state != StoreObject::State::Deleted) {
            children.append(child);
        }
    }
    return children;
}

// ---- writing ------------------------------------------------------------------

void StoreContext::writeExternal(StoreObject *object, int attribute, qint64 pk) {
    const QString table = quotedName(object->entity().sideTable(attribute));
    const QVariant value = object->m_values[attribute];
    // A null value is stored as no row at all, which loadExternal reads back as null.
    if (value.isNull()) {
        run(QStringLiteral("DELETE FROM %1 WHERE owner = ?").arg(table), {pk}, StoreError::Kind::Save);
    } else {
        // Updates the owner's row when there is one, so an owner keeps a single row. The conflict
        // clause needs a unique index or primary key on owner.
        run(QStringLiteral("INSERT INTO %1 (owner, data) VALUES (?, ?) "
                           "ON CONFLICT(owner) DO UPDATE SET data = excluded.data")
                .arg(table),
            {pk, value}, StoreError::Kind::Save);
    }
}

// Writes one new object and records its key in `keys` alone. The object stays untouched because
// the transaction may yet be rolled back, by withPendingChanges even after success.
void StoreContext::writeInsert(StoreObject *object, Keys &keys) {
    const auto &entity = object->entity();
    QStringList columns;
    QVariantList values;
    QString conflict;
    const auto &attributes = entity.attributes();
    for (int i = 0; i < attributes.size(); ++i) {
        const auto &attribute = attributes[i];
        if (attribute.flags & External) {
            continue;
        }
        columns.append(quotedName(attribute.column));
        values.append(Values::toColumn(attribute.kind, object->m_values[i]));
        // The folded text lies in a column of its own and has to be written together with its
        // source, or the two would drift apart.
        if (attribute.flags & Folded) {
            columns.append(quotedName(entity.foldedColumn(i)));
            values.append(object->m_values[i].isNull()
                              ? QVariant()
                              : QVariant(Values::folded(object->m_values[i].toString())));
        }
        // The first unique attribute becomes the conflict target. A clash in another unique column
        // isn't covered by the clause and fails the statement. A null value does not clash, since
        // SQLite treats NULLs in a unique index as distinct.
        if ((attribute.flags & Unique) && conflict.isEmpty()) {
            conflict = quotedName(attribute.column);
        }
    }
    const auto &relations = entity.relations();
    for (int i = 0; i < relations.size(); ++i) {
        if (!relations[i].toMany()) {
            columns.append(quotedName(relations[i].column()));
            // writePending inserts new targets first, so their keys can be found here. No target,
            // or one destroyed meanwhile, is written as NULL.
            const auto key = keyOf(object->m_relations[i].one.data(), keys);
            values.append(key ? QVariant(*key) : QVariant());
        }
    }
    QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quotedName(entity.name()), columns.join(QStringLiteral(", ")), placeholders(columns.size()));
    if (!conflict.isEmpty()) {
        // A record with the same unique value is updated in place, never
        // replaced: replacing would delete it and cascade to its children.
        QStringList assignments;
        // `excluded` stands for the row that the insert tried to add, so each assignment takes
        // over the new value, as in "title" = excluded."title".
        for (const auto &column : columns) {
            assignments.append(column + QStringLiteral(" = excluded.") + column);
        }
        sql += QStringLiteral(" ON CONFLICT(%1) DO UPDATE SET %2")
                   .arg(conflict, assignments.join(QStringLiteral(", ")));
    }
    // Answers the key in both cases, for a new row and for an existing one updated in place.
    // SQLite's last insert id would not change in the second case.
    sql += QStringLiteral(" RETURNING pk");
    qint64 pk = 0;
    {
        StoreContainer::Statement query(*m_container, sql, values, StoreError::Kind::Save);
        if (!query.next()) {
            throw StoreError(StoreError::Kind::Save, QStringLiteral("insert returned no key"));
        }
        pk = query.key(0);
    }
    keys.insert(object, pk);
    for (int i = 0; i < attributes.size(); ++i) {
        if (attributes[i].flags & External) {
            writeExternal(object, i, pk);
        }
    }
}

// Writes only what differs from the snapshot, so columns that this context didn't touch keep what
// another connection may have stored there.
void StoreContext::writeUpdate(StoreObject *object, const StoreObject::Snapshot &before, const Keys &keys) {
    const auto &entity = object->entity();
    QStringList assignments;
    QVariantList values;
    QList<int> externals;
    const auto &attributes = entity.attributes();
    for (int i = 0; i < attributes.size(); ++i) {
        const auto &attribute = attributes[i];
        const QVariant &now = object->m_values[i];
        // An attribute that isn't loaded can't have been changed. The null test is separate
        // because Qt compares a null QString and an empty one as equal, and a change between the
        // two would otherwise be missed.
        const bool changed = object->m_loaded[i] && (!before.loaded[i] || now != before.values[i] ||
                                                     now.isNull() != before.values[i].isNull());
        if (!changed) {
            continue;
        }
        if (attribute.flags & External) {
            externals.append(i);
            continue;
        }
        assignments.append(quotedName(attribute.column) + QStringLiteral(" = ?"));
        values.append(Values::toColumn(attribute.kind, now));
        if (attribute.flags & Folded) {
            assignments.append(quotedName(entity.foldedColumn(i)) + QStringLiteral(" = ?"));
            values.append(now.isNull() ? QVariant() : QVariant(Values::folded(now.toString())));
        }
    }
    const auto &relations = entity.relations();
    for (int i = 0; i < relations.size(); ++i) {
        if (relations[i].toMany()) {
            continue;
        }
        const auto &state = object->m_relations[i];
        const auto &old = before.relations[i];
        // Both sides are reduced to keys. A relation that was merely loaded since the snapshot
        // goes from stored key 7 to an object with key 7 and is not written.
        const auto keyNow = state.loaded ? keyOf(state.one.data(), keys) : std::optional<qint64>(state.onePk);
        const auto keyBefore = old.loaded ? keyOf(old.one.data(), keys) : std::optional<qint64>(old.onePk);
        if (keyNow.value_or(0) != keyBefore.value_or(0)) {
            assignments.append(quotedName(relations[i].column()) + QStringLiteral(" = ?"));
            // Key 0 means no target and has to become NULL; as a number it would be a reference to
            // row 0.
            values.append(keyNow && *keyNow > 0 ? QVariant(*keyNow) : QVariant());
        }
    }
    // The list is empty when only external attributes changed, or nothing did, and an UPDATE
    // without assignments is not valid SQL.
    if (!assignments.isEmpty()) {
        values.append(object->m_pk);
        run(QStringLiteral("UPDATE %1 SET %2 WHERE pk = ?")
                .arg(quotedName(entity.name()), assignments.join(QStringLiteral(", "))),
            values, StoreError::Kind::Save);
    }
    for (const int i : externals) {
        writeExternal(object, i, object->m_pk);
    }
}

// Writes all pending changes into the transaction the caller has opened: deletes that make room
// for a new record, inserts, updates, then the other deletes. It changes neither the objects nor
// the pending lists, so a rollback of the database is enough to undo it.
void StoreContext::writePending(Keys &keys) {
    // A record deleted and a new one with the same unique value in one save: the
    // old row goes first. Otherwise the insert's conflict update would land on
    // the old row, which the delete below would then remove with the new values.
    QList<StoreObject *> deletedLate;
    for (auto *gone : m_deleted) {
        const bool replaced = std::any_of(m_inserted.begin(), m_inserted.end(), [gone](StoreObject *added) {
            if (&added->entity() != &gone->entity()) {
                return false;
            }
            const auto &attributes = gone->entity().attributes();
            for (int i = 0; i < attributes.size(); ++i) {
                // Absent values don't count as equal, since a unique column accepts more than one
                // NULL.
                if ((attributes[i].flags & Store::Unique) && !gone->m_values[i].isNull() &&
                    gone->m_values[i] == added->m_values[i]) {
                    return true;
                }
            }
            return false;
        });
        if (replaced) {
            run(QStringLiteral("DELETE FROM %1 WHERE pk = ?").arg(quotedName(gone->entity().name())),
                {gone->m_pk}, StoreError::Kind::Save);
        } else {
            deletedLate.append(gone);
        }
    }

    // Inserts, parents before the children that point at them.
    QList<StoreObject *> remaining = m_inserted;
    while (!remaining.isEmpty()) {
        // Each round writes the objects whose new targets already have keys, in insertion order. A
        // child inserted ahead of its parent waits one round: the parent is written first, then
        // the child with the parent's key.
        const auto ready =
            std::stable_partition(remaining.begin(), remaining.end(), [&](StoreObject *object) {
                const auto &relations = object->entity().relations();
                for (int i = 0; i < relations.size(); ++i) {
                    StoreObject *target = object->m_relations[i].one.data();
                    if (!relations[i].toMany() && target && target->m_state == StoreObject::State::Inserted &&
                        !keys.contains(target)) {
                        return false;
                    }
                }
                return true;
            });
        // When no object is ready, each one waits for another and the loop would not end. A new
        // object that points at itself counts as such a cycle too.
        if (ready == remaining.begin()) {
            throw StoreError(StoreError::Kind::Save,
                             QStringLiteral("new objects refer to each other in a cycle"));
        }
        for (auto it = remaining.begin(); it != ready; ++it) {
            writeInsert(*it, keys);
        }
        remaining.erase(remaining.begin(), ready);
    }
    for (auto it = m_snapshots.constBegin(); it != m_snapshots.constEnd(); ++it) {
        auto *object = const_cast<StoreObject *>(it.key());
        // New objects were written whole above, and deleted ones need no update, though both may
        // have a snapshot.
        if (object->m_state == StoreObject::State::Managed) {
            writeUpdate(object, it.value(), keys);
        }
    }
    // These run after the updates, so a child moved to another parent no longer points at the
    // deleted row when the database cascades the delete.
    for (auto *object : deletedLate) {
        run(QStringLiteral("DELETE FROM %1 WHERE pk = ?").arg(quotedName(object->entity().name())),
            {object->m_pk}, StoreError::Kind::Save);
    }
}

// The objects take on their new keys and states only after the COMMIT has succeeded. When it
// fails, the pending changes are all still there, and the caller can save again or call
// rollback().
void StoreContext::save() {
    checkThread();
    if (!hasChanges()) {
        return;
    }
    // IMMEDIATE takes the write lock at the start, so a busy file shows here and not halfway
    // through the writes. A failure on this line leaves nothing to roll back.
    run(QStringLiteral("BEGIN IMMEDIATE"), {}, StoreError::Kind::Save);
    Keys keys;
    try {
        writePending(keys);
        run(QStringLiteral("COMMIT"), {}, StoreError::Kind::Save);
    } catch (const StoreError &error) {
        try {
            run(QStringLiteral("ROLLBACK"), {}, StoreError::Kind::Save);
        } catch (const StoreError &) {
            // The failed statement may already have ended the transaction.
        }
        throw StoreError(StoreError::Kind::Save, error.detail());
    }
    // Must come before the pending lists are cleared, as it reads the snapshots and the deleted
    // objects from them.
    noteWritten(keys);
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        StoreObject *object = it.key();
        object->m_pk = it.value();
        object->m_state = StoreObject::State::Managed;
        auto &registered = m_registry[&object->entity()];
        // When a unique value matched a stored row, the insert returned that row's key, and an
        // object may already be registered for it. That object keeps its place in the registry.
        StoreObject *existing = registered.value(it.value());
        if (!existing) {
            registered.insert(it.value(), object);
        } else if (existing != object && !existing->hasUnsavedChanges()) {
            // A duplicate of a unique value updated that record: show its new values.
            QList<qint64> toOneKeys;
            for (int i = 0; i < object->entity().relations().size(); ++i) {
                toOneKeys.append(object->entity().relations()[i].toMany()
                                     ? 0
                                     : keyOf(object->m_relations[i].one.data(), {}).value_or(0));
            }
            existing->applyStored(object->m_values, toOneKeys);
        }
    }
    for (auto *object : m_deleted) {
        // Removed is final: insert() refuses such an object, while one merely marked Deleted can
        // still be taken back.
        object->m_state = StoreObject::State::Removed;
        auto &registered = m_registry[&object->entity()];
        // The entry goes only if it is this object's own; another object registered under the same
        // key stays.
        if (registered.value(object->m_pk) == object) {
            registered.remove(object->m_pk);
        }
    }
    m_inserted.clear();
    m_deleted.clear();
    m_snapshots.clear();
    // Sent last, when the pending lists are empty, so a receiver that reads or saves through this
    // context meets a finished save.
    Q_EMIT StoreBus::instance()->didSave(m_container.data(), this);
}

// Puts the objects back in memory only. The database needs nothing, because pending changes are
// written to it solely inside transactions that are rolled back or committed at once.
void StoreContext::rollback() {
    checkThread();
    // The lists are moved out first, so the context already reports no changes while the objects
    // are being put back.
    const auto snapshots = std::exchange(m_snapshots, {});
    const auto inserted = std::exchange(m_inserted, {});
    const auto deleted = std::exchange(m_deleted, {});
    for (auto it = snapshots.constBegin(); it != snapshots.constEnd(); ++it) {
        const_cast<StoreObject *>(it.key())->restore(it.value());
    }
    for (auto *object : deleted) {
        object->m_state = StoreObject::State::Managed;
    }
    // Comes after the restore on purpose: a new object may have a snapshot too, and detaching it
    // then also clears the relations the snapshot brought back.
    for (auto *object : inserted) {
        detach(object);
    }
    m_snapshots.clear(); // signal handlers above must not leave changes behind
    m_reads.clear();     // objects were put back to values older than those reads
}

// Tells the container which rows this save touched, so remembered reads can be refreshed row by
// row in place of being read in full.
void StoreContext::noteWritten(const Keys &keys) {
    StoreContainer::WrittenRows written;
    const auto add = [&written](const StoreObject *object, qint64 pk) {
        // A new map entry starts as nullopt, which would mean that the rows can't be named, so it
        // has to become an empty set before keys are added.
        auto &rows = written[&object->entity()];
        if (!rows) {
            rows.emplace();
        }
        rows->insert(pk);
    };
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        add(it.key(), it.value());
    }
    for (auto it = m_snapshots.constBegin(); it != m_snapshots.constEnd(); ++it) {
        // A new object with a snapshot has no key of its own yet; it was counted in the loop
        // above. An object whose update wrote nothing is included as well, which costs at most one
        // needless read of its row.
        if (it.key()->m_pk > 0) {
            add(it.key(), it.key()->m_pk);
        }
    }
    for (auto *object : std::as_const(m_deleted)) {
        add(object, object->m_pk);
    }
    // Runs last because nullopt must win: it replaces the keys collected for an entity, whereas a
    // later add() would turn it back into a set that looks complete.
    for (auto *object : std::as_const(m_deleted)) {
        // The database clears or deletes the rows that pointed at a deleted one.
        for (const auto accessor : m_container->schema().entities) {
            const EntityDescriptor &other = accessor();
            for (const auto &relation : other.relations()) {
                // Deleting a record marks each entity with a to-one relation to it, including its
                // own entity when that points at itself. Reads of those entities are then done in
                // full.
                if (!relation.toMany() && &relation.target() == &object->entity()) {
                    written.insert(&other, std::nullopt);
                }
            }
        }
    }
    m_container->noteWritten(written);
}
