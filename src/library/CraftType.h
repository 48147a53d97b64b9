#pragma once

#include "platform/store/Predicate.h"
#include "platform/store/StoreEntity.h"

// One kind of study material the backend can generate, kept in the craft
// catalogue shared by all accounts. Its identity is the backend's id.
#define CORVANE_CRAFT_TYPE_FIELDS(F)                                                                         \
    F(Required, Int64, id, setId, "id", Store::Unique)                                                       \
    F(Required, Text, slug, setSlug, "slug", Store::NoFlags)                                                 \
    F(Required, Text, name, setName, "name", Store::NoFlags)                                                 \
    F(Required, Bool, isActive, setIsActive, "isActive", Store::NoFlags)                                     \
    F(Optional, Text, craftDescription, setCraftDescription, "craftDescription", Store::NoFlags)             \
    F(Optional, Text, iconUrl, setIconUrl, "iconUrl", Store::NoFlags)

class CraftType : public StoreObject {
    Q_OBJECT
    CORVANE_STORE_ENTITY(CraftType, CORVANE_CRAFT_TYPE_FIELDS)

public:
    // The types offered to the user: active ones, by name in the user's
    // locale.
    static Store::FetchDescriptor offeredDescriptor();
};
