/*
 * Keeps the probe's fields in one list macro that the class and its definition both expand, so a
 * field is added in one place.
 */
#pragma once

#include "platform/store/StoreEntity.h"

// A one-field entity standing in for the library's schema.
#define ACCOUNT_PROBE_FIELDS(F)                                                                              \
    F(Required, Uuid, id, setId, "id", Store::Unique)                                                        \
    F(Required, Text, title, setTitle, "title", Store::NoFlags)

class AccountProbe : public StoreObject {
    Q_OBJECT
    CORVANE_STORE_ENTITY(AccountProbe, ACCOUNT_PROBE_FIELDS)
};
