#include "StoreBus.h"

StoreBus *StoreBus::instance() {
    static StoreBus bus;
    return &bus;
}
