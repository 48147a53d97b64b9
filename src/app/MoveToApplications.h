#pragma once

#include <QString>

// Where the running program sits, and the offer to move it into the
// Applications folder. A Linux desktop has no Applications folder that an
// installed program is updated in, so the offer is never made here; the
// placement rule is kept for the places the program can be started from.
namespace MoveToApplications {

enum class Placement { inApplications, readOnlyVolume, translocated, elsewhere };

inline const QString translocationMarker = QStringLiteral("/AppTranslocation/");
inline const QString systemApplications = QStringLiteral("/Applications");

// First match wins: a translocated path, a read-only volume, inside
// "/Applications/" or "<home>/Applications/", else elsewhere.
Placement placement(const QString &bundlePath, bool volumeIsReadOnly, const QString &homePath);

// Whether an offer would be made for this placement.
bool offersMove(Placement placement);

// Offers the move when it applies and reports whether a relaunch took over:
// always false on Linux.
bool offerIfNeeded();

} // namespace MoveToApplications
