#pragma once

#include "EntityDescriptor.h"

#include <QString>
#include <QVariant>

// Conversions between attribute values (the C++ type of each Kind, or a null
// QVariant for absent) and what SQLite stores.
namespace Store::Values {

// The value a field holds after a write: converted to the kind's C++ type.
// Null or unconvertible input is absent for an optional field and the type's
// empty value (empty text, 0, false, null UUID, invalid date) for a required one.
QVariant normalized(Kind kind, bool optional, const QVariant &value);

// Bound parameter for a column: UUID as text, date as milliseconds since the
// epoch (UTC), bool as 0/1; absent, a null UUID and an invalid date are NULL.
QVariant toColumn(Kind kind, const QVariant &value);
QVariant fromColumn(Kind kind, const QVariant &column);

// Case- and accent-insensitive form used by the shadow column of Folded
// attributes and by Predicate::contains: compatibility decomposition, marks
// removed, case folded.
QString folded(const QString &text);

QString sqlType(Kind kind);

} // namespace Store::Values
