// libsecret first: GLib headers use the names Qt defines as keywords.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "LibsecretKeychain.h"

#include <memory>

namespace {

const SecretSchema *schema() {
    static const SecretSchema value = {"com.corvane.GenericPassword",
                                       SECRET_SCHEMA_NONE,
                                       {
                                           {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       },
                                       0,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
    return &value;
}

struct Attributes {
    std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)> table{
        g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free), &g_hash_table_unref};
    explicit Attributes(const KeychainItemQuery &query) {
        if (query.service) {
            g_hash_table_insert(table.get(), g_strdup("service"),
                                g_strdup(query.service->toUtf8().constData()));
        }
        g_hash_table_insert(table.get(), g_strdup("account"), g_strdup(query.account.toUtf8().constData()));
    }
};

struct Error {
    GError *error = nullptr;
    ~Error() {
        if (error) {
            g_error_free(error);
        }
    }
    bool isSet() const { return error != nullptr; }
};

// The default collection, where items are stored, can be used without a
// prompt later on: true when it is unlocked or missing (a store creates it);
// false without a Secret Service, or when it stays locked because the user
// refused to unlock it. A lookup in a locked collection would otherwise answer
// "not found" after the refused prompt, and the next call would ask again.
bool defaultCollectionUsable() {
    Error error;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error.error);
    if (error.isSet() || !service) {
        return false;
    }
    std::unique_ptr<SecretService, decltype(&g_object_unref)> serviceRef(service, &g_object_unref);
    SecretCollection *collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, nullptr, &error.error);
    if (error.isSet()) {
        return false;
    }
    if (!collection) {
        return true;
    }
    std::unique_ptr<SecretCollection, decltype(&g_object_unref)> collectionRef(collection, &g_object_unref);
    if (!secret_collection_get_locked(collection)) {
        return true;
    }
    GList *objects = g_list_append(nullptr, collection);
    GList *unlocked = nullptr;
    secret_service_unlock_sync(service, objects, nullptr, &unlocked, &error.error);
    const bool usable = !error.isSet() && unlocked != nullptr;
    g_list_free(objects);
    g_list_free_full(unlocked, &g_object_unref);
    return usable;
}

} // namespace

LibsecretKeychain &LibsecretKeychain::shared() {
    static LibsecretKeychain keychain;
    return keychain;
}

KeychainReadResult LibsecretKeychain::read(const KeychainItemQuery &query) {
    if (!defaultCollectionUsable()) {
        return {KeychainStatus::notAvailable, std::nullopt};
    }
    Attributes attributes(query);
    Error error;
    SecretValue *value =
        secret_password_lookupv_binary_sync(schema(), attributes.table.get(), nullptr, &error.error);
    if (error.isSet()) {
        return {KeychainStatus::notAvailable, std::nullopt};
    }
    if (!value) {
        return {KeychainStatus::itemNotFound, std::nullopt};
    }
    gsize length = 0;
    const gchar *bytes = secret_value_get(value, &length);
    QByteArray data(bytes, qsizetype(length));
    secret_value_unref(value);
    return {KeychainStatus::success, data};
}

KeychainStatus LibsecretKeychain::store(const KeychainItemQuery &query, const QByteArray &value) {
    Attributes attributes(query);
    const QByteArray label =
        "Corvane " + (query.service ? query.service->toUtf8() + ' ' : QByteArray()) + query.account.toUtf8();
    SecretValue *secret = secret_value_new(value.constData(), value.size(), "application/octet-stream");
    Error error;
    const gboolean stored =
        secret_password_storev_binary_sync(schema(), attributes.table.get(), SECRET_COLLECTION_DEFAULT,
                                           label.constData(), secret, nullptr, &error.error);
    secret_value_unref(secret);
    if (error.isSet()) {
        return KeychainStatus::notAvailable;
    }
    return stored ? KeychainStatus::success : KeychainStatus::failed;
}

KeychainStatus LibsecretKeychain::update(const KeychainItemQuery &query, const QByteArray &value) {
    const KeychainReadResult existing = read(query);
    if (existing.status != KeychainStatus::success) {
        return existing.status;
    }
    // Storing under the same attributes replaces the item's secret.
    return store(query, value);
}

KeychainStatus LibsecretKeychain::add(const KeychainItemQuery &query, const QByteArray &value) {
    const KeychainReadResult existing = read(query);
    if (existing.status == KeychainStatus::success) {
        return KeychainStatus::duplicateItem;
    }
    if (existing.status != KeychainStatus::itemNotFound) {
        return existing.status;
    }
    return store(query, value);
}

KeychainStatus LibsecretKeychain::remove(const KeychainItemQuery &query) {
    if (!defaultCollectionUsable()) {
        return KeychainStatus::notAvailable;
    }
    Attributes attributes(query);
    Error error;
    const gboolean removed =
        secret_password_clearv_sync(schema(), attributes.table.get(), nullptr, &error.error);
    if (error.isSet()) {
        return KeychainStatus::notAvailable;
    }
    return removed ? KeychainStatus::success : KeychainStatus::itemNotFound;
}
