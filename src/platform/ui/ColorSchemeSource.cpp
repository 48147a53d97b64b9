/*
 * Turns the setting's number into the enum; 0 has no case because the default covers it.
 */
#include "ColorSchemeSource.h"

DesktopColorScheme ColorSchemeSource::fromSetting(uint value) {
    switch (value) {
    case 1:
        return DesktopColorScheme::PreferDark;
    case 2:
        return DesktopColorScheme::PreferLight;
    default:
        return DesktopColorScheme::NoPreference;
    }
}
