/*
 * Keeps a settable scheme in memory; changed() goes out after the new value is stored, and an
 * equal value is ignored.
 */
#include "FakeColorSchemeSource.h"

FakeColorSchemeSource::FakeColorSchemeSource(std::optional<DesktopColorScheme> scheme, QObject *parent)
    : ColorSchemeSource(parent), m_scheme(scheme) {}

void FakeColorSchemeSource::set(std::optional<DesktopColorScheme> scheme) {
    if (m_scheme == scheme) {
        return;
    }
    m_scheme = scheme;
    Q_EMIT changed();
}
