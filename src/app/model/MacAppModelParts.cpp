#include "app/model/MacAppModelParts.h"

MacAppModelParts MacAppModelParts::makeDefault() {
    // Each subsystem plugs its real part in here as it arrives.
    return MacAppModelParts{};
}
