#pragma once

#include <QString>

// Names and numbers of the accessibility bus (AT-SPI) that its readers share.
namespace AtSpiNames {

inline const QString kRegistryService = QStringLiteral("org.a11y.atspi.Registry");
inline const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
inline const QString kNullPath = QStringLiteral("/org/a11y/atspi/null");
inline const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
inline const QString kText = QStringLiteral("org.a11y.atspi.Text");
inline const QString kDocument = QStringLiteral("org.a11y.atspi.Document");
inline const QString kComponent = QStringLiteral("org.a11y.atspi.Component");

// AtspiStateType bits of a state set.
constexpr int kStateActive = 1;
constexpr int kStateFocused = 12;
constexpr int kStateShowing = 25;
constexpr int kStateManagesDescendants = 31;
// AtspiCoordType: screen coordinates.
constexpr quint32 kCoordTypeScreen = 0;

inline bool hasState(quint64 states, int bit) {
    return (states >> bit) & 1U;
}

} // namespace AtSpiNames
