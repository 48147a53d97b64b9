#pragma once

#include "EntityDescriptor.h"
#include "Predicate.h"
#include "StoreContainer.h"
#include "StoreError.h"
#include "StoreKeySet.h"
#include "StoreObject.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QSqlQuery>

// A unit of work on a container: an identity map (one object per stored
// record), the pending inserts, deletes and field changes, and the operations
// on them. Many contexts may share one container; all live on the thread that
// made them. There is no autosave: changes reach the file only through save().
//
// Fetches see this context's unsaved changes (pending inserts are found,
// pending deletes are not) and the saved state of every other context;
// fetched objects without unsaved changes are refreshed from the file.
// A fetch repeated with no changes pending is not read again while nothing
// wrote its entity's rows since; after saves through this container alone, a
// fetch without a limit reads again only the rows those saves wrote.
// Objects belong to the context (QObject parent) and stay valid as long as it.
class StoreContext : public QObject {
    Q_OBJECT
public:
    explicit StoreContext(QSharedPointer<StoreContainer> container, QObject *parent = nullptr);
    ~StoreContext() override;

    const QSharedPointer<StoreContainer> &container() const { return m_container; }

    // Takes a new object (and the new objects related to it) into the context;
    // its record is written by the next save(). Inserting a deleted object
    // takes the deletion back.
    void insert(StoreObject *object);
    // Marks an object deleted (cascading to the children of Cascade relations,
    // clearing the back-reference of Nullify ones) and takes it out of its
    // parents' lists. A pending insert is simply dropped.
    void remove(StoreObject *object);

    QList<StoreObject *> fetch(const Store::EntityDescriptor &entity,
                               const Store::FetchDescriptor &descriptor = {});
    qint64 fetchCount(const Store::EntityDescriptor &entity, const Store::FetchDescriptor &descriptor = {});

    template <typename T> QList<T *> fetch(const Store::FetchDescriptor &descriptor = {}) {
        QList<T *> result;
        for (auto *object : fetch(T::entityDescriptor(), descriptor)) {
            result.append(static_cast<T *>(object));
        }
        return result;
    }
    template <typename T> qint64 fetchCount(const Store::FetchDescriptor &descriptor = {}) {
        return fetchCount(T::entityDescriptor(), descriptor);
    }

    // Loads the to-one `relation` of every object given that has not loaded it
    // yet, a few hundred targets per query instead of one query each. The
    // objects then answer what relatedObject() would have loaded one by one:
    // the target already in this context when there is one, none when the
    // record is gone.
    void prefetchRelated(const QList<StoreObject *> &objects, QStringView relation);
    template <typename T> void prefetchRelated(const QList<T *> &objects, QStringView relation) {
        prefetchRelated(QList<StoreObject *>(objects.begin(), objects.end()), relation);
    }

    // The objects given, in their order, whose to-one `relation` points at a
    // record matching `predicate` (those pointing at none are left out),
    // seeing this context's unsaved changes as fetch() does. Only the keys of
    // the matching targets are read; no target is loaded.
    QList<StoreObject *> filterByRelated(const QList<StoreObject *> &objects, QStringView relation,
                                         const Store::Predicate &predicate);
    template <typename T>
    QList<T *> filterByRelated(const QList<T *> &objects, QStringView relation, const Store::Predicate &predicate) {
        QList<T *> result;
        for (auto *object :
             filterByRelated(QList<StoreObject *>(objects.begin(), objects.end()), relation, predicate)) {
            result.append(static_cast<T *>(object));
        }
        return result;
    }

    // Writes every pending change in one transaction, then emits
    // StoreBus::didSave. On failure the transaction is rolled back, the
    // context keeps all its pending changes and StoreError(Save) is thrown.
    // Does nothing when there are no changes.
    void save();
    // Discards every unsaved insert, delete and change of this context and
    // puts the previous values back into the objects (emitting their change
    // signals). Rolled-back inserts leave the context.
    void rollback();
    bool hasChanges() const;

    // No automatic saving exists; kept so callers can state their intent.
    void setAutosaveEnabled(bool) {}

Q_SIGNALS:
    // Right after one of its objects emitted a change signal (the signal's
    // method index). Listeners that come and go hear an object here
    // (StoreObjectWatcher) rather than on the object, which keeps a record
    // of every connection it ever had for as long as it lives.
    void objectChanged(StoreObject *object, int signalIndex);

private:
    friend class StoreObject;

    static constexpr qsizetype prefetchChunk = 500; // keys per query, well under SQLite's bound-value limit
    void run(const QString &sql, const QVariantList &values, StoreError::Kind failure);

    using Keys = QHash<StoreObject *, qint64>;

    // A read made with no changes pending: its answer stays good while its
    // entity's read stamp does not move and no rollback puts older values back.
    struct Read {
        StoreContainer::ReadStamp stamp;
        QList<StoreObject *> objects;
        qint64 count = 0;
        StoreKeySet keys;
    };
    static constexpr qsizetype maxReads = 64;
    static QByteArray keyOfRead(const QString &sql, const QVariantList &values);
    // The rows `keySql` answers, in its order: those in `written` or not in
    // this context yet read from the file, the others as they are here.
    QList<StoreObject *> reselect(const Store::EntityDescriptor &entity, const QString &keySql,
                                  const QVariantList &values, const QSet<qint64> &written);
    // A whole sorted answer: the keys in order from `keySql`, then the rows
    // from `rowSql` (same condition and values, no order), in one snapshot.
    QList<StoreObject *> selectByKeys(const Store::EntityDescriptor &entity, const QString &keySql,
                                      const QString &rowSql, const QVariantList &values, const Keys &keys);
    void rememberRead(const QByteArray &key, Read read);
    // A read's place among the remembered answers: its key and the entity's
    // stamp now, and the last answer to the same read. Reads made with changes
    // pending are neither answered from nor remembered.
    struct EarlierRead {
        bool reusable = false;
        QByteArray key;
        StoreContainer::ReadStamp stamp;
        std::optional<Read> earlier;
        // Nothing was written since the earlier answer.
        bool current() const { return earlier && earlier->stamp == stamp; }
        // Only this container's own saves moved the entity since it.
        bool movedByOwnSavesOnly() const { return earlier && earlier->stamp.external == stamp.external; }
    };
    EarlierRead earlierRead(const Store::EntityDescriptor &entity, const QString &sql,
                            const QVariantList &values) const;
    // Keeps `answer` when the read may be remembered.
    void remember(const EarlierRead &read, Read answer);
    // The keys of the records of `entity` matching `predicate`.
    StoreKeySet matchingKeys(const Store::EntityDescriptor &entity, const Store::Predicate &predicate,
                             const Keys &keys);
    // Tells the container which entities' rows the save being committed wrote.
    void noteWritten(const QHash<StoreObject *, qint64> &inserted);
    bool hasSnapshot(const StoreObject *object) const;
    void willChange(StoreObject *object);
    QVariant loadExternal(StoreObject *object, int attribute);
    StoreObject *loadObject(const Store::EntityDescriptor &entity, qint64 pk);
    QList<StoreObject *> loadChildren(StoreObject *parent, int relation);

    template <typename Work>
    auto withPendingChanges(Work work) -> decltype(work(std::declval<const Keys &>()));
    std::optional<qint64> keyOf(StoreObject *object, const Keys &keys) const;
    QString selectColumns(const Store::EntityDescriptor &entity) const;
    QString whereClause(const Store::EntityDescriptor &entity, const Store::FetchDescriptor &descriptor,
                        const Keys &keys, QVariantList &values) const;
    QList<StoreObject *> select(const Store::EntityDescriptor &entity,
                                const Store::FetchDescriptor &descriptor, const Keys &keys);
    StoreObject *materialize(const Store::EntityDescriptor &entity, const StoreContainer::Statement &row,
                             const Keys &keys);
    void writePending(Keys &keys);
    void writeInsert(StoreObject *object, Keys &keys);
    void writeUpdate(StoreObject *object, const StoreObject::Snapshot &before, const Keys &keys);
    void writeExternal(StoreObject *object, int attribute, qint64 pk);
    void detach(StoreObject *object);
    void checkEntity(const Store::EntityDescriptor &entity) const;
    void checkThread() const;

    QSharedPointer<StoreContainer> m_container;
    QHash<const Store::EntityDescriptor *, QHash<qint64, StoreObject *>> m_registry;
    QList<StoreObject *> m_inserted;
    QList<StoreObject *> m_deleted;
    QHash<const StoreObject *, StoreObject::Snapshot> m_snapshots;
    QHash<QByteArray, Read> m_reads; // by SQL text and bound values
};
