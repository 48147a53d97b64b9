#pragma once

#include <QList>
#include <QString>
#include <optional>

// The outcome the simulated backend plays for a request.
enum class DictationScenario { success, failure, noSpeech };

namespace DictationScenarios {
QString rawValue(DictationScenario scenario);
// The case whose raw text equals `raw` exactly; none for any other text.
std::optional<DictationScenario> fromRawValue(const QString &raw);
QList<DictationScenario> allCases();
} // namespace DictationScenarios
