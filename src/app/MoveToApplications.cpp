/*
 * Sorts a program path into a placement by plain text comparison, without touching the file
 * system.
 */
#include "MoveToApplications.h"

namespace MoveToApplications {

namespace {
// The added slash keeps "/ApplicationsOld/App" from counting as inside "/Applications"; the folder
// itself does not count either.
bool isInside(const QString &path, const QString &folder) {
    return path.startsWith(folder + QLatin1Char('/'));
}
} // namespace

Placement placement(const QString &bundlePath, bool volumeIsReadOnly, const QString &homePath) {
    if (bundlePath.contains(translocationMarker)) {
        return Placement::translocated;
    }
    // Tested before the folders, so a program on a read-only volume is reported as such even below
    // "/Applications".
    if (volumeIsReadOnly) {
        return Placement::readOnlyVolume;
    }
    if (isInside(bundlePath, systemApplications) ||
        isInside(bundlePath, homePath + QStringLiteral("/Applications"))) {
        return Placement::inApplications;
    }
    return Placement::elsewhere;
}

bool offersMove(Placement placement) {
    return placement == Placement::readOnlyVolume || placement == Placement::translocated;
}

bool offerIfNeeded() {
    return false;
}

} // namespace MoveToApplications
