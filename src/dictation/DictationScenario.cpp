/*
 * Converts scenarios to and from their text, with rawValue() as the single table that both
 * directions use.
 */
#include "dictation/DictationScenario.h"

namespace DictationScenarios {

QString rawValue(DictationScenario scenario) {
    switch (scenario) {
    case DictationScenario::success:
        return QStringLiteral("Success");
    case DictationScenario::failure:
        return QStringLiteral("Server failure");
    case DictationScenario::noSpeech:
        return QStringLiteral("No speech");
    }
    return {};
}

std::optional<DictationScenario> fromRawValue(const QString &raw) {
    // Only cases listed in allCases() can be found here, so a new scenario has to be added there
    // as well as to rawValue().
    for (const auto scenario : allCases()) {
        if (rawValue(scenario) == raw) {
            return scenario;
        }
    }
    return std::nullopt;
}

QList<DictationScenario> allCases() {
    return {DictationScenario::success, DictationScenario::failure, DictationScenario::noSpeech};
}

} // namespace DictationScenarios
