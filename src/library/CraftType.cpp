/*
 * Defines the craft type entity and the fetch that leaves out inactive types.
 */
#include "library/CraftType.h"

CORVANE_STORE_DEFINE_ENTITY(CraftType, "CraftType", CORVANE_CRAFT_TYPE_FIELDS)

Store::FetchDescriptor CraftType::offeredDescriptor() {
    // The `true` in the sort asks for the locale's ordering.
    return Store::FetchDescriptor(
        Store::Predicate::isTrue(QStringLiteral("isActive")),
        {Store::SortDescriptor(QStringLiteral("name"), Store::SortDescriptor::Ascending, true)});
}
