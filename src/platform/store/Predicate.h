#pragma once

#include "EntityDescriptor.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class StoreObject;

namespace Store {

// A typed filter over one entity. Attribute names are field names (not stored
// names); values are copied when the predicate is built and always reach SQLite
// as bound parameters, never as SQL text. The default predicate matches all.
//
//   auto library = Predicate::isNotTrue("isTrashed") && Predicate::contains("title", search);
class Predicate {
public:
    Predicate(); // matches every row

    // `attribute == value`; an absent stored value never equals a value.
    // A null `value` means "is absent".
    static Predicate equals(const QString &attribute, const QVariant &value);
    // `attribute != value`, absent counting as different from any value.
    static Predicate notEquals(const QString &attribute, const QVariant &value);
    static Predicate lessThan(const QString &attribute, const QVariant &value);
    static Predicate lessOrEqual(const QString &attribute, const QVariant &value);
    static Predicate greaterThan(const QString &attribute, const QVariant &value);
    static Predicate greaterOrEqual(const QString &attribute, const QVariant &value);
    // Bool attribute is true (absent is not true) / is not true (absent or false).
    static Predicate isTrue(const QString &attribute);
    static Predicate isNotTrue(const QString &attribute);
    static Predicate isNull(const QString &attribute);
    static Predicate isNotNull(const QString &attribute);
    // Text of a Folded attribute contains `text`, ignoring case and accents;
    // every character of `text` (also % and _) is matched literally. An empty
    // `text` matches every row with a value.
    static Predicate contains(const QString &attribute, const QString &text);
    // A to-one relation points at `object` (no match while it was never saved).
    static Predicate relatedTo(const QString &relation, StoreObject *object);

    friend Predicate operator&&(const Predicate &a, const Predicate &b);
    friend Predicate operator||(const Predicate &a, const Predicate &b);
    friend Predicate operator!(const Predicate &a);

    struct Sql {
        QString where; // "1" when everything matches
        QVariantList values;
    };
    // Resolves names against `entity` (StoreError(Usage) for unknown ones).
    // `keyOf` answers the primary key of a related object, if it has one.
    Sql compile(const EntityDescriptor &entity,
                const std::function<std::optional<qint64>(StoreObject *)> &keyOf) const;

    struct Node;

private:
    explicit Predicate(std::shared_ptr<const Node> node);
    std::shared_ptr<const Node> m_node;
};

struct SortDescriptor {
    enum Order { Ascending, Descending };
    SortDescriptor(QString attributeName, Order sortOrder = Ascending, bool localizedCompare = false)
        : attribute(std::move(attributeName)), order(sortOrder), localized(localizedCompare) {}

    QString attribute;
    Order order = Ascending;
    // Compare text with the user's locale (QCollator). Such a sort runs in
    // memory over every matching row, so use it for small tables only.
    bool localized = false;
};

// What a fetch returns: the rows matching `predicate`, ordered by `sortBy`
// (absent values first when ascending, last when descending; ties in
// insertion order), skipping `offset` rows and returning at most `limit`.
struct FetchDescriptor {
    FetchDescriptor() = default;
    FetchDescriptor(Predicate filter, QList<SortDescriptor> sort = {}, std::optional<qint64> fetchLimit = {},
                    qint64 fetchOffset = 0)
        : predicate(std::move(filter)), sortBy(std::move(sort)), limit(fetchLimit), offset(fetchOffset) {}

    Predicate predicate;
    QList<SortDescriptor> sortBy;
    std::optional<qint64> limit;
    qint64 offset = 0;
};

} // namespace Store
