/*
 * Maps each simulated outcome to a fixed text and back. The reverse lookup walks allCases() and
 * compares through rawValue(), so a new scenario must be added to both.
 */
#include "dictation/MacDictationScenario.h"

namespace MacDictationScenarios {

QString rawValue(MacDictationScenario scenario) {
    switch (scenario) {
    case MacDictationScenario::success:
        return QStringLiteral("Success");
    case MacDictationScenario::failure:
        return QStringLiteral("Server failure");
    case MacDictationScenario::noSpeech:
        return QStringLiteral("No speech");
    }
    // Reached only for a value outside the enum.
    return {};
}

std::optional<MacDictationScenario> fromRawValue(const QString &raw) {
    for (const auto scenario : allCases()) {
        if (rawValue(scenario) == raw) {
            return scenario;
        }
    }
    return std::nullopt;
}

QList<MacDictationScenario> allCases() {
    return {MacDictationScenario::success, MacDictationScenario::failure, MacDictationScenario::noSpeech};
}

} // namespace MacDictationScenarios
