#pragma once

#include "ColorSchemeSource.h"

// In-memory colour-scheme source for tests: set() changes the answer and notifies.
class FakeColorSchemeSource : public ColorSchemeSource {
    Q_OBJECT
public:
    explicit FakeColorSchemeSource(std::optional<DesktopColorScheme> scheme = std::nullopt,
                                   QObject *parent = nullptr);
    std::optional<DesktopColorScheme> current() const override { return m_scheme; }
    void set(std::optional<DesktopColorScheme> scheme);

private:
    std::optional<DesktopColorScheme> m_scheme;
};
