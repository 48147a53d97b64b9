/*
 * Checks when the privacy prompt is due and what accepting or dismissing it does. Consent is
 * needed when the running version equals the review version of the cached configuration and no
 * acceptance is stored in the defaults. Most cases use a fixed configuration held in memory; the
 * last test fetches one from a scripted server through the real ConfigService. The action waiting
 * for consent is handed over first, then the alert is presented, then accepted or dismissed.
 */
#include "platform/defaults/MemoryDefaults.h"
#include "services/ConfigService.h"
#include "services/PrivacyConsentManager.h"

#include "BackendFixture.h"
#include "QStringPrinter.h"

#include <QSignalSpy>

namespace {

// A configuration that is never fetched, only read.
struct FixedConfig : ConfigServiceProtocol {
    // nullopt stands for no cached configuration, which differs from a list whose appReviewVersion
    // is unset; neither asks for consent.
    std::optional<ConfigList> config;
    QCoro::Task<APIResponse<ConfigResponseData>> fetchConfig(RequestContext) override {
        co_return APIResponse<ConfigResponseData>{};
    }
    std::optional<ConfigList> cachedConfig() const override { return config; }
};

} // namespace

TEST(PrivacyConsent, AskedOnlyInTheReviewVersionUntilAccepted) {
    struct Case {
        std::optional<QString> running;
        std::optional<QString> review; // nullopt: the key is missing
        bool accepted;
        bool expected;
    };
    const Case cases[] = {
        {"2.1", "2.1", false, true},
        {"2.1", "2.1.0", false, true},
        {"2.1.0.0", "2.1", false, true},
        {"2.1.1", "2.1", false, false},
        {"1.10", "1.1", false, false},
        {"1.2", "1..2", false, true},
        {"1.2", ".1.2.", false, true},
        {"+2.01", "2.1", false, true},
        // A piece that is no number is dropped, not read as 0.
        {"2.1 beta", "2.1", false, false},
        {"2.x.1", "2.1", false, true},
        {"2.99999999999999999999", "2", false, true},
        {"0", "0.0", false, true},
        {"2.1", "2.1", true, false},
        {"2.1", "0", false, false},
        {"2.1", std::nullopt, false, false},
        {std::nullopt, "2.1", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.running.value_or("<unknown>").toStdString() + " vs " +
                     c.review.value_or("<missing>").toStdString());
        MemoryDefaults defaults;
        if (c.accepted) {
            // Written only for accepted rows, so the others run with the key absent, as on a first
            // start.
            defaults.set(PrivacyConsentManager::kAcceptedKey, true);
        }
        FixedConfig config;
        config.config = ConfigList{};
        config.config->appReviewVersion = c.review;
        PrivacyConsentManager consent(defaults, config, c.running);
        EXPECT_EQ(consent.needsConsent(), c.expected);
    }
    // No cached configuration at all.
    MemoryDefaults defaults;
    FixedConfig none;
    EXPECT_FALSE(PrivacyConsentManager(defaults, none, QStringLiteral("2.1")).needsConsent());
}

TEST(PrivacyConsent, AcceptRunsThePendingActionOnceAndDismissDropsIt) {
    MemoryDefaults defaults;
    FixedConfig config;
    config.config = ConfigList{};
    config.config->appReviewVersion = QStringLiteral("3.0");
    PrivacyConsentManager consent(defaults, config, QStringLiteral("3.0"));
    QSignalSpy shown(&consent, &PrivacyConsentManager::showPrivacyAlertChanged);
    int runs = 0;
    // Starts as true, so the later check for false passes only if the action really ran and saw
    // the alert closed.
    bool alertWhileRunning = true;

    // Dismissed: nothing runs, nothing is stored.
    consent.setPendingAction([&] { ++runs; });
    consent.presentPrivacyAlert();
    EXPECT_TRUE(consent.showPrivacyAlert());
    consent.dismiss();
    EXPECT_FALSE(consent.showPrivacyAlert());
    EXPECT_FALSE(consent.hasPendingAction());
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(consent.needsConsent());
    // One signal for presenting and one for dismissing.
    EXPECT_EQ(shown.count(), 2);

    // Accepted: stored, the alert is closed before the action runs, and the action runs once.
    consent.setPendingAction([&] {
        ++runs;
        alertWhileRunning = consent.showPrivacyAlert();
    });
    consent.presentPrivacyAlert();
    consent.accept();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(alertWhileRunning);
    EXPECT_FALSE(consent.hasPendingAction());
    EXPECT_EQ(defaults.value(PrivacyConsentManager::kAcceptedKey), QVariant(true));
    EXPECT_FALSE(consent.needsConsent());
    // The first accept used up the pending action, so a second one finds nothing to run.
    consent.accept();
    EXPECT_EQ(runs, 1);

    // Accepting with nothing pending changes only the flag and the alert.
    MemoryDefaults fresh;
    // Needs its own defaults, since the acceptance above is already stored in the first ones.
    PrivacyConsentManager plain(fresh, config, QStringLiteral("3.0"));
    plain.presentPrivacyAlert();
    plain.accept();
    EXPECT_FALSE(plain.showPrivacyAlert());
    EXPECT_TRUE(fresh.boolValue(PrivacyConsentManager::kAcceptedKey));
}

using PrivacyConsentWithConfig = BackendFixture;

TEST_F(PrivacyConsentWithConfig, FollowsTheFetchedReviewVersion) {
    ConfigService config(api, defaults);
    PrivacyConsentManager consent(defaults, config, QStringLiteral("4.2"));
    // Nothing has been fetched yet, so there is no review version to match.
    EXPECT_FALSE(consent.needsConsent());

    server.route("GET", QStringLiteral("/api/v1/config/list"),
                 ScriptedResponse::json(200, R"({"status_code":200,"success":true,"message":"ok","errors":[],
                     "data":{"config_list":{"app_review_version":"4.2.0"}}})"));
    runSync(config.fetchConfig());
    // The same manager now answers differently, so the configuration is read when asked and not
    // kept from construction. "4.2.0" matches the running "4.2".
    EXPECT_TRUE(consent.needsConsent());
}
