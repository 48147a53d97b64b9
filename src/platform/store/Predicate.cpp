/*
 * Builds filters as trees of shared, constant nodes and turns them into an SQL condition with
 * bound values. The static functions make leaves, and the operators join existing trees under a
 * new node without copying them. Nothing is checked while building: compile() walks the tree with
 * render(), which resolves names against the entity and throws on unknown or unsuitable ones.
 * render() appends text and values in the same order, so the nth placeholder belongs to the nth
 * value.
 */
#include "Predicate.h"

#include "StoreError.h"
#include "StoreObject.h"
#include "StoreValues.h"

namespace Store {

// One node of the tree; `op` decides which other fields count. Leaves use `name` with `value` or
// `object`, And and Or use both children, and Not uses `left` alone.
struct Predicate::Node {
    enum class Op {
        All,
        Equals,
        NotEquals,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        IsTrue,
        IsNotTrue,
        IsNull,
        IsNotNull,
        Contains,
        RelatedTo,
        And,
        Or,
        Not
    };
    Op op = Op::All;
    QString name;
    QVariant value;
    // Guarded, since a predicate may outlive the object it was built with.
    QPointer<StoreObject> object;
    std::shared_ptr<const Node> left;
    std::shared_ptr<const Node> right;
};

namespace {

using Op = Predicate::Node::Op;
using KeyOf = std::function<std::optional<qint64>(StoreObject *)>;

// The quotes allow a column named like an SQL keyword, such as "order". The name is inserted as it
// is and must not contain a double quote.
QString quotedColumn(const QString &name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

std::shared_ptr<const Predicate::Node> leaf(Op op, const QString &name, const QVariant &value = {}) {
    auto node = std::make_shared<Predicate::Node>();
    node->op = op;
    node->name = name;
    node->value = value;
    return node;
}

// Appends the condition for `node` to `out`, calling itself for the children. For
// isNotTrue("isTrashed") && contains("title", "a"), with columns named like the fields, the text
// is (IFNULL("isTrashed", 0) <> 1 AND instr("title__fold", ?) > 0), with one bound value.
void render(const Predicate::Node &node, const EntityDescriptor &entity, const KeyOf &keyOf,
            Predicate::Sql &out) {
    auto attribute = [&]() -> const AttributeDescriptor & {
        const auto &descriptor = entity.attributes()[entity.requireAttribute(node.name)];
        if (descriptor.flags & External) {
            throw StoreError(StoreError::Kind::Usage,
                             QStringLiteral("external attributes cannot be filtered"));
        }
        return descriptor;
    };
    auto compare = [&](const char *sqlOp) {
        const auto &descriptor = attribute();
        // Normalized as optional even for a required attribute, so that a null value stays null
        // and does not turn into the empty value of its kind.
        const QVariant bound =
            Values::toColumn(descriptor.kind, Values::normalized(descriptor.kind, true, node.value));
        // The constant 0 is a plain false, so negating such a comparison matches every row.
        if (bound.isNull()) {
            out.where += QStringLiteral("0"); // nothing compares with an absent value
            return;
        }
        out.where += quotedColumn(descriptor.column) + QLatin1String(sqlOp) + QStringLiteral("?");
        out.values.append(bound);
    };
    switch (node.op) {
    case Op::All:
        out.where += QStringLiteral("1");
        return;
    case Op::Equals:
    case Op::NotEquals: {
        // "is not" is true where the stored value is absent, as an absent value differs from any value.
        const bool equals = node.op == Op::Equals;
        const auto &descriptor = attribute();
        const QVariant bound =
            Values::toColumn(descriptor.kind, Values::normalized(descriptor.kind, true, node.value));
        if (bound.isNull()) {
            out.where += quotedColumn(descriptor.column) +
                         (equals ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
            return;
        }
        // With stored values 3 and NULL, notEquals 3 finds the NULL row through IS NOT; the
        // operator <> would yield NULL there and drop it.
        out.where +=
            quotedColumn(descriptor.column) + (equals ? QStringLiteral(" = ?") : QStringLiteral(" IS NOT ?"));
        out.values.append(bound);
        return;
    }
    case Op::Less:
        return compare(" < ");
    case Op::LessOrEqual:
        return compare(" <= ");
    case Op::Greater:
        return compare(" > ");
    case Op::GreaterOrEqual:
        return compare(" >= ");
    case Op::IsTrue:
    case Op::IsNotTrue: {
        const auto &descriptor = attribute();
        if (descriptor.kind != Kind::Bool) {
            throw StoreError(StoreError::Kind::Usage, node.name + QStringLiteral(" is not a bool"));
        }
        // IFNULL reads an absent value as false, so each row matches exactly one of isTrue and
        // isNotTrue.
        out.where += QStringLiteral("IFNULL(") + quotedColumn(descriptor.column) +
                     (node.op == Op::IsTrue ? QStringLiteral(", 0) = 1") : QStringLiteral(", 0) <> 1"));
        return;
    }
    case Op::IsNull:
    case Op::IsNotNull:
        out.where += quotedColumn(attribute().column) +
                     (node.op == Op::IsNull ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
        return;
    case Op::Contains: {
        // Skips the attribute() helper, whose check is not needed: external attributes must be
        // bytes and folded ones text, so none is both.
        const int index = entity.requireAttribute(node.name);
        if (!(entity.attributes()[index].flags & Folded)) {
            throw StoreError(StoreError::Kind::Usage,
                             node.name + QStringLiteral(" is not a folded attribute"));
        }
        // instr() has no wildcards, so % and _ in the needle are ordinary characters.
        out.where +=
            QStringLiteral("instr(") + quotedColumn(entity.foldedColumn(index)) + QStringLiteral(", ?) > 0");
        // The needle is folded because the shadow column holds folded text; unfolded, a capital or
        // accented letter in it could not match.
        out.values.append(Values::folded(node.value.toString()));
        return;
    }
    case Op::RelatedTo: {
        const int index = entity.requireRelation(node.name);
        const auto &relation = entity.relations()[index];
        if (relation.toMany()) {
            throw StoreError(StoreError::Kind::Usage,
                             node.name + QStringLiteral(" is not a to-one relation"));
        }
        // The key is asked for at compile time, so a predicate built before the object was saved
        // can match once it has a key. A null or since deleted object matches no row, not the rows
        // with an empty relation.
        const auto key = node.object ? keyOf(node.object.data()) : std::nullopt;
        if (!key) {
            out.where += QStringLiteral("0");
            return;
        }
        out.where += quotedColumn(relation.column()) + QStringLiteral(" = ?");
        out.values.append(*key);
        return;
    }
    case Op::And:
    case Op::Or:
        // The parentheses keep the grouping of the tree: without them, (a OR b) AND c would be
        // read as a OR (b AND c).
        out.where += QStringLiteral("(");
        render(*node.left, entity, keyOf, out);
        out.where += node.op == Op::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        render(*node.right, entity, keyOf, out);
        out.where += QStringLiteral(")");
        return;
    // As a result, !lessThan("n", 5) also matches rows where n is absent, while
    // greaterOrEqual("n", 5) leaves them out.
    case Op::Not:
        // A comparison with NULL inside gives NULL; IFNULL makes "not" of it true.
        out.where += QStringLiteral("NOT IFNULL((");
        render(*node.left, entity, keyOf, out);
        out.where += QStringLiteral("), 0)");
        return;
    }
}

} // namespace

// A real node stands for "everything", so compile() and the operators need no special case for an
// empty predicate.
Predicate::Predicate() : m_node(leaf(Op::All, {})) {}
Predicate::Predicate(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}

Predicate Predicate::equals(const QString &attribute, const QVariant &value) {
    return Predicate(leaf(Op::Equals, attribute, value));
}
Predicate Predicate::notEquals(const QString &attribute, const QVariant &value) {
    return Predicate(leaf(Op::NotEquals, attribute, value));
}
Predicate Predicate::lessThan(const QString &attribute, const QVariant &value) {
    return Predicate(leaf(Op::Less, attribute, value));
}
Predicate Predicate::lessOrEqual(const QString &attribute, const QVariant &value) {
    return Predicate(leaf(Op::LessOrEqual, attribute, value));
}
Predicate Predicate::greaterThan(const QString &attribute, const QVariant &value) {
    return Predicate(leaf(Op::Greater, attribute, value));
}
Predicate Predicate::greaterOrEqual(const QString &attribute, const QVariant &value) {
    return Predicate(leaf(Op::GreaterOrEqual, attribute, value));
}
Predicate Predicate::isTrue(const QString &attribute) {
    return Predicate(leaf(Op::IsTrue, attribute));
}
Predicate Predicate::isNotTrue(const QString &attribute) {
    return Predicate(leaf(Op::IsNotTrue, attribute));
}
Predicate Predicate::isNull(const QString &attribute) {
    return Predicate(leaf(Op::IsNull, attribute));
}
Predicate Predicate::isNotNull(const QString &attribute) {
    return Predicate(leaf(Op::IsNotNull, attribute));
}
Predicate Predicate::contains(const QString &attribute, const QString &text) {
    return Predicate(leaf(Op::Contains, attribute, text));
}
Predicate Predicate::relatedTo(const QString &relation, StoreObject *object) {
    // Built by hand because leaf() takes a value but no object.
    auto node = std::make_shared<Node>();
    node->op = Op::RelatedTo;
    node->name = relation;
    node->object = object;
    return Predicate(std::move(node));
}

// Both operands stay usable on their own, as their nodes are shared and constant. `b` is null for
// Not, whose rendering does not read it.
static std::shared_ptr<const Predicate::Node> combine(Op op, const std::shared_ptr<const Predicate::Node> &a,
                                                      const std::shared_ptr<const Predicate::Node> &b) {
    auto node = std::make_shared<Predicate::Node>();
    node->op = op;
    node->left = a;
    node->right = b;
    return node;
}

Predicate operator&&(const Predicate &a, const Predicate &b) {
    return Predicate(combine(Op::And, a.m_node, b.m_node));
}
Predicate operator||(const Predicate &a, const Predicate &b) {
    return Predicate(combine(Op::Or, a.m_node, b.m_node));
}
Predicate operator!(const Predicate &a) {
    return Predicate(combine(Op::Not, a.m_node, nullptr));
}

// Can be called repeatedly, as the tree is not changed. If render() throws, the half-built text is
// dropped with the local result.
Predicate::Sql Predicate::compile(const EntityDescriptor &entity, const KeyOf &keyOf) const {
    Sql out;
    render(*m_node, entity, keyOf, out);
    return out;
}

} // namespace Store
