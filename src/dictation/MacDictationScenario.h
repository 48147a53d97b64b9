#pragma once

#include <QList>
#include <QString>
#include <optional>

// The outcome the simulated backend plays for a request.
enum class MacDictationScenario { success, failure, noSpeech };

namespace MacDictationScenarios {
QString rawValue(MacDictationScenario scenario);
// The case whose raw text equals `raw` exactly; none for any other text.
std::optional<MacDictationScenario> fromRawValue(const QString &raw);
QList<MacDictationScenario> allCases();
} // namespace MacDictationScenarios
