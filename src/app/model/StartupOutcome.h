#pragma once

#include <QString>
#include <optional>

// Where the start-up leads: the maintenance screen (with the backend's
// message, if it sent one), the forced update, or on into the app.
struct StartupOutcome {
    enum class Kind { Maintenance, ForceUpdate, Ready };

    Kind kind = Kind::Ready;
    std::optional<QString> maintenanceMessage; // only with Maintenance

    static StartupOutcome ready() { return {}; }
    static StartupOutcome forceUpdate() { return {Kind::ForceUpdate, std::nullopt}; }
    static StartupOutcome maintenance(std::optional<QString> message) {
        return {Kind::Maintenance, std::move(message)};
    }

    friend bool operator==(const StartupOutcome &, const StartupOutcome &) = default;
};
