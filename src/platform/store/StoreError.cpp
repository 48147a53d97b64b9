/*
 * Maps an error's kind to a fixed sentence for users; the kind and detail are set once, in the
 * constructor.
 */
#include "StoreError.h"

StoreError::StoreError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}

QString StoreError::localizedDescription() const {
    switch (m_kind) {
    case Kind::FileSystem:
        return QStringLiteral("The library folder couldn’t be created.");
    case Kind::Open:
        return QStringLiteral("The library couldn’t be opened.");
    case Kind::Damaged:
        return QStringLiteral("The library is damaged.");
    case Kind::Fetch:
        return QStringLiteral("The library couldn’t be read.");
    case Kind::Save:
        return QStringLiteral("The change couldn’t be saved.");
    // Leaves the switch so that the detail can be appended below; the other kinds return without
    // it.
    case Kind::Usage:
        break;
    }
    return QStringLiteral("The library was used incorrectly: ") + m_detail;
}
