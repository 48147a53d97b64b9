/*
 * Builds the process's one bus on first use.
 */
#include "StoreBus.h"

#include "StoreContainer.h"
#include "StoreContext.h"

StoreBus *StoreBus::instance() {
    static StoreBus *bus = [] {
        // Queued connections can carry didSave's pointers only as registered meta types.
        qRegisterMetaType<StoreContainer *>();
        qRegisterMetaType<StoreContext *>();
        static StoreBus instance;
        return &instance;
    }();
    return bus;
}
