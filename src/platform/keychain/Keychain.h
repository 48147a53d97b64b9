#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Outcome of a secure-storage call. The numbers follow the usual keychain
// status codes so that a logged status reads the same on every platform.
enum class KeychainStatus : int {
    success = 0,
    duplicateItem = -25299, // add: an item with these attributes exists
    itemNotFound = -25300,  // read, update, remove: no item matches
    notAvailable = -25291,  // no secure storage could be reached (no Secret Service, locked, refused)
    failed = -1,            // any other failure
};

// Which generic password item a call is about. A query without a service
// matches the items of that account whatever their service; an item added
// without one has no service attribute.
struct KeychainItemQuery {
    std::optional<QString> service;
    QString account;
};

struct KeychainReadResult {
    KeychainStatus status = KeychainStatus::itemNotFound;
    std::optional<QByteArray> value; // present only with status success
};

// The user's secure storage of small secrets: generic password items found by
// their service and account attributes, values as bytes. Every call is
// synchronous and blocks its caller for the round trip, which may include a
// keyring prompt (the app calls through KeychainWorker, off the main thread);
// none throws.
// Items stay on this computer (nothing is synchronised elsewhere).
class Keychain {
public:
    virtual ~Keychain() = default;

    virtual KeychainReadResult read(const KeychainItemQuery &query) = 0;
    // Changes the value of the matching item; itemNotFound when there is none.
    virtual KeychainStatus update(const KeychainItemQuery &query, const QByteArray &value) = 0;
    // Creates the item; duplicateItem when one matches already.
    virtual KeychainStatus add(const KeychainItemQuery &query, const QByteArray &value) = 0;
    // Deletes every matching item; itemNotFound when there was none.
    virtual KeychainStatus remove(const KeychainItemQuery &query) = 0;

    // Makes the calls under way on other threads return soon, answering
    // notAvailable (one waiting for a prompt gives it up); later calls are not
    // affected. Any thread.
    virtual void interrupt() {}
};
