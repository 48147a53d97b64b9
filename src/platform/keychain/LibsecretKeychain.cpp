// libsecret first: GLib headers use the names Qt defines as keywords.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "LibsecretKeychain.h"

#include <memory>
#include <mutex>

namespace {

// Returns one static schema, so lookups, stores and clears all describe items the same way. With
// SECRET_SCHEMA_NONE libsecret also matches on the schema name, so an item of another schema with
// equal attributes is not found. Changing the name or an attribute name would leave items stored
// earlier out of reach. The entry with the null name ends the attribute list.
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

// Owns the attribute table that libsecret's "v" functions take. The table frees keys and values
// with g_free, so even the literal key names must be heap copies; the g_strdup of a value also
// outlives the temporary QByteArray it is taken from.
struct Attributes {
    std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)> table{
        g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free), &g_hash_table_unref};
    explicit Attributes(const KeychainItemQuery &query) {
        // A missing service adds no attribute, so a search by account "a1" alone also matches an
        // item stored with service "s1" and account "a1".
        if (query.service) {
            g_hash_table_insert(table.get(), g_strdup("service"),
                                g_strdup(query.service->toUtf8().constData()));
        }
        g_hash_table_insert(table.get(), g_strdup("account"), g_strdup(query.account.toUtf8().constData()));
    }
};

// Owns the GError that a libsecret call may fill in, so early returns need no clean-up. GLib
// expects the pointer to be null when a call starts: an Error may be passed on to a further call
// only while isSet() is false.
struct Error {
    GError *error = nullptr;
    ~Error() {
        if (error) {
            g_error_free(error);
        }
    }
    bool isSet() const { return error != nullptr; }
};

using Cancellable = std::unique_ptr<GCancellable, decltype(&g_object_unref)>;

// The default collection, where items are stored, can be used without a
// prompt later on: true when it is unlocked or missing (a store creates it);
// false without a Secret Service, or when it stays locked because the user
// refused to unlock it. A lookup in a locked collection would otherwise answer
// "not found" after the refused prompt, and the next call would ask again.
bool defaultCollectionUsable(GCancellable *cancellable) {
    Error error;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, &error.error);
    if (error.isSet() || !service) {
        return false;
    }
    // The reference from secret_service_get_sync belongs to this function; the holder drops it on
    // each return below.
    std::unique_ptr<SecretService, decltype(&g_object_unref)> serviceRef(service, &g_object_unref);
    SecretCollection *collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable, &error.error);
    if (error.isSet()) {
        return false;
    }
    if (!collection) {
        return true;
    }
    std::unique_ptr<SecretCollection, decltype(&g_object_unref)> collectionRef(collection, &g_object_unref);
    // An unlocked collection ends the check here, so the unlock call, which can show a prompt, is
    // made only for a locked one.
    if (!secret_collection_get_locked(collection)) {
        return true;
    }
    GList *objects = g_list_append(nullptr, collection);
    GList *unlocked = nullptr;
    secret_service_unlock_sync(service, objects, cancellable, &unlocked, &error.error);
    // A dismissed prompt need not set an error: the call can return normally with nothing
    // unlocked. The list has to be checked as well as the error.
    const bool usable = !error.isSet() && unlocked != nullptr;
    // The first list only borrows the collection, which collectionRef releases, so just its cells
    // are freed. The entries of the second list carry references of their own, which must be
    // dropped with it.
    g_list_free(objects);
    g_list_free_full(unlocked, &g_object_unref);
    return usable;
}

// Keeps "there is no such item" apart from "could not look". A missing service, a refused unlock,
// a cancelled call and a failed lookup all give notAvailable; itemNotFound needs a lookup that
// ended without an error. add() depends on this, because itemNotFound is its permission to store.
KeychainReadResult readItem(const KeychainItemQuery &query, GCancellable *cancellable) {
    if (!defaultCollectionUsable(cancellable)) {
        return {KeychainStatus::notAvailable, std::nullopt};
    }
    Attributes attributes(query);
    Error error;
    SecretValue *value =
        secret_password_lookupv_binary_sync(schema(), attributes.table.get(), cancellable, &error.error);
    if (error.isSet()) {
        return {KeychainStatus::notAvailable, std::nullopt};
    }
    if (!value) {
        return {KeychainStatus::itemNotFound, std::nullopt};
    }
    gsize length = 0;
    const gchar *bytes = secret_value_get(value, &length);
    // The bytes belong to the SecretValue, so they are copied before it is released. Passing the
    // length keeps zero bytes inside the data.
    QByteArray data(bytes, qsizetype(length));
    secret_value_unref(value);
    return {KeychainStatus::success, data};
}

// Does not check or unlock the collection itself: update() and add() call readItem first, which
// does, and they store only after it gave a usable answer.
KeychainStatus storeItem(const KeychainItemQuery &query, const QByteArray &value, GCancellable *cancellable) {
    Attributes attributes(query);
    // The label is for people looking through their keyring and takes no part in lookups. Service
    // "s1" and account "a1" give a label ending in "s1 a1"; without a service the account follows
    // the prefix directly.
    const QByteArray label =
        "Corvane " + (query.service ? query.service->toUtf8() + ' ' : QByteArray()) + query.account.toUtf8();
    // The value takes its own copy of the bytes, with an explicit size, so binary data need not
    // end in a zero.
    SecretValue *secret = secret_value_new(value.constData(), value.size(), "application/octet-stream");
    Error error;
    const gboolean stored =
        secret_password_storev_binary_sync(schema(), attributes.table.get(), SECRET_COLLECTION_DEFAULT,
                                           label.constData(), secret, cancellable, &error.error);
    // Released before the result is examined, so that both ways out below have let go of it.
    secret_value_unref(secret);
    if (error.isSet()) {
        return KeychainStatus::notAvailable;
    }
    return stored ? KeychainStatus::success : KeychainStatus::failed;
}

} // namespace

// The cancellable of the calls from now on. interrupt() cancels it and puts a
// fresh one in its place; each call holds its own reference for as long as it
// runs.
class LibsecretKeychain::Interruption {
public:
    Interruption() : m_current(g_cancellable_new()) {}
    ~Interruption() { g_object_unref(m_current); }

    // The reference is taken under the lock. Otherwise interrupt() on another thread could drop
    // the last one between reading m_current and g_object_ref.
    Cancellable current() {
        std::lock_guard lock(m_mutex);
        return Cancellable(G_CANCELLABLE(g_object_ref(m_current)), &g_object_unref);
    }
    // Calls that already hold the old cancellable are cancelled and answer notAvailable when
    // libsecret reports that; a call that starts after the swap gets the fresh one and runs
    // normally.
    void interrupt() {
        GCancellable *cancelled = nullptr;
        {
            std::lock_guard lock(m_mutex);
            cancelled = m_current;
            m_current = g_cancellable_new();
        }
        // Cancelling runs connected handlers on this thread, so it is done after the lock is
        // released. A handler that came back to current() would otherwise block on the mutex.
        g_cancellable_cancel(cancelled);
        g_object_unref(cancelled);
    }

private:
    std::mutex m_mutex;
    // Guarded by m_mutex. Holds one reference, and is replaced but never null between calls.
    GCancellable *m_current;
};

LibsecretKeychain::LibsecretKeychain() : m_interruption(std::make_unique<Interruption>()) {}

// Defaulted here because unique_ptr needs the complete Interruption to delete it, and the header
// only declares that class.
LibsecretKeychain::~LibsecretKeychain() = default;

LibsecretKeychain &LibsecretKeychain::shared() {
    static auto *keychain = new LibsecretKeychain;
    return *keychain;
}

KeychainReadResult LibsecretKeychain::read(const KeychainItemQuery &query) {
    const Cancellable cancellable = m_interruption->current();
    return readItem(query, cancellable.get());
}

// Reads first because a store alone would create a missing item. One cancellable serves both
// steps, so an interrupt that comes between them stops the store too.
KeychainStatus LibsecretKeychain::update(const KeychainItemQuery &query, const QByteArray &value) {
    const Cancellable cancellable = m_interruption->current();
    const KeychainReadResult existing = readItem(query, cancellable.get());
    if (existing.status != KeychainStatus::success) {
        return existing.status;
    }
    // Storing under the same attributes replaces the item's secret.
    return storeItem(query, value, cancellable.get());
}

KeychainStatus LibsecretKeychain::add(const KeychainItemQuery &query, const QByteArray &value) {
    const Cancellable cancellable = m_interruption->current();
    const KeychainReadResult existing = readItem(query, cancellable.get());
    if (existing.status == KeychainStatus::success) {
        return KeychainStatus::duplicateItem;
    }
    // If the read could not be made, an item may still exist. Its status is passed on instead of
    // storing over that item.
    if (existing.status != KeychainStatus::itemNotFound) {
        return existing.status;
    }
    return storeItem(query, value, cancellable.get());
}

KeychainStatus LibsecretKeychain::remove(const KeychainItemQuery &query) {
    const Cancellable cancellable = m_interruption->current();
    // Clearing affects unlocked items only and this method does not go through readItem, so it
    // makes the check itself. Without it, an item in a locked collection would look as if it did
    // not exist.
    if (!defaultCollectionUsable(cancellable.get())) {
        return KeychainStatus::notAvailable;
    }
    Attributes attributes(query);
    Error error;
    const gboolean removed =
        secret_password_clearv_sync(schema(), attributes.table.get(), cancellable.get(), &error.error);
    if (error.isSet()) {
        return KeychainStatus::notAvailable;
    }
    // False without an error means that nothing matched the attributes.
    return removed ? KeychainStatus::success : KeychainStatus::itemNotFound;
}

void LibsecretKeychain::interrupt() {
    m_interruption->interrupt();
}
