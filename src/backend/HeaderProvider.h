#pragma once

#include "backend/HeaderProviding.h"

#include <optional>

class Defaults;
class DeviceUUIDProvider;
class LanguageProvider;

// The client headers: a fixed layer (version, build, store, platform, device
// type, device UUID, agent, environment) worked out on the first read and kept,
// and a per-read layer (request id, session id, language, region when the
// locale has a two-letter one, push token when one is stored).
// Main thread only.
class HeaderProvider : public HeaderProviding {
public:
    HeaderProvider(DeviceUUIDProvider &device, LanguageProvider &language, Defaults &defaults);

    // Over the shared device, language and standard defaults; one session id per process.
    static HeaderProvider &shared();

    HeaderMap requestHeaders() override;
    const QString &sessionID() const { return m_sessionID; }

    // A new random UUID text: 36 characters, upper case.
    static QString newUUID();

private:
    HeaderMap staticHeaders();

    DeviceUUIDProvider &m_device;
    LanguageProvider &m_language;
    Defaults &m_defaults;
    const QString m_sessionID;
    std::optional<HeaderMap> m_staticHeaders;
};
