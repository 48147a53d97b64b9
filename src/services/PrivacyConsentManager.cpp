/*
 * Decides whether the privacy alert is due and holds an action back until the user answers it. The
 * action has to be stored before accept(), which records the consent, hides the alert and runs it;
 * dismiss() hides the alert and drops it. The consent itself lives in the defaults, the rest in
 * members.
 */
#include "services/PrivacyConsentManager.h"

#include "platform/defaults/JsonFileDefaults.h"
#include "services/ConfigService.h"
#include "services/NumberText.h"

#include <QList>

namespace {

// Pieces that are not integers are dropped, not read as zero: "1.4.x" gives 1 and 4.
QList<qint64> versionNumbers(const QString &version) {
    QList<qint64> numbers;
    for (const QString &piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        if (const auto number = NumberText::parseInteger(piece)) {
            numbers.append(*number);
        }
    }
    return numbers;
}

std::optional<QString> buildVersion() {
    const QString version = QStringLiteral(CORVANE_VERSION);
    // Without a version needsConsent() answers false.
    return version.isEmpty() ? std::nullopt : std::optional<QString>(version);
}

} // namespace

PrivacyConsentManager::PrivacyConsentManager(Defaults &defaults, const ConfigServiceProtocol &config,
                                             std::optional<QString> runningVersion, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_config(config), m_runningVersion(std::move(runningVersion)) {}

PrivacyConsentManager &PrivacyConsentManager::shared() {
    static auto *instance =
        new PrivacyConsentManager(JsonFileDefaults::standard(), ConfigService::shared(), buildVersion());
    return *instance;
}

PrivacyConsentManager *PrivacyConsentManager::create(QQmlEngine *, QJSEngine *) {
    auto *instance = &shared();
    // shared() keeps handing out this object, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

bool PrivacyConsentManager::needsConsent() const {
    if (m_defaults.boolValue(kAcceptedKey) || !m_runningVersion) {
        return false;
    }
    const std::optional<QString> reviewVersion = m_config.appReviewVersion();
    if (!reviewVersion || *reviewVersion == QStringLiteral("0")) {
        return false;
    }
    // Due only when the running version equals the configured one.
    return versionsEqual(*m_runningVersion, *reviewVersion);
}

void PrivacyConsentManager::setPendingAction(Action action) {
    m_pendingAction = std::move(action);
}

void PrivacyConsentManager::presentPrivacyAlert() {
    setShowPrivacyAlert(true);
}

void PrivacyConsentManager::accept() {
    // Stored before the action runs, so a needsConsent() call inside it already finds the consent.
    m_defaults.set(kAcceptedKey, true);
    setShowPrivacyAlert(false);
    if (m_pendingAction) {
        // Run from a copy: the action may replace the pending action while it runs.
        const Action action = m_pendingAction;
        action();
        m_pendingAction = nullptr;
    }
}

void PrivacyConsentManager::dismiss() {
    setShowPrivacyAlert(false);
    // Otherwise a later accept() would run an action the user had turned down.
    m_pendingAction = nullptr;
}

bool PrivacyConsentManager::versionsEqual(const QString &lhs, const QString &rhs) {
    const QList<qint64> left = versionNumbers(lhs);
    const QList<qint64> right = versionNumbers(rhs);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // The shorter list is filled with zeros, so "2.1" equals "2.1.0" but not "2.1.1".
        if (left.value(i, 0) != right.value(i, 0)) {
            return false;
        }
    }
    return true;
}

void PrivacyConsentManager::setShowPrivacyAlert(bool show) {
    // Signals only real changes.
    if (show == m_showPrivacyAlert) {
        return;
    }
    m_showPrivacyAlert = show;
    Q_EMIT showPrivacyAlertChanged();
}
