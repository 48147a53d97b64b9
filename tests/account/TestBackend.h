#pragma once

#include "account/AuthTokenStore.h"
#include "backend/APIService.h"
#include "backend/DefaultTokenProvider.h"
#include "backend/DeviceUUIDProvider.h"
#include "backend/HeaderProvider.h"
#include "backend/HttpTransport.h"
#include "backend/LanguageProvider.h"
#include "backend/ServiceRetryStatus.h"
#include "backend/TokenRefreshCoordinator.h"
#include "platform/async/ManualClock.h"

#include <QNetworkAccessManager>

// A backend client over `tokens` for account tests: fixed device id, English,
// a manual clock and a token renewal that never runs. Point it at a server
// with CORVANE_API_BASE_URL.
struct TestBackend {
    struct FixedDevice : DeviceUUIDProvider {
        QString persistentDeviceUUID() override {
            return QStringLiteral("0F2D3C4B-1111-2222-3333-444455556666");
        }
    };
    struct English : LanguageProvider {
        QString currentLanguageCode() const override { return QStringLiteral("en"); }
        QString localizedWithDefault(const QString &, const QString &englishDefault) const override {
            return englishDefault;
        }
    };

    // The refresher's first callback holds `tokens` by reference, so the token store must outlive
    // this object. The renewal coroutine sends nothing and yields an empty string.
    TestBackend(AuthTokenStore &tokens, Defaults &defaults)
        : tokenProvider(tokens), headers(device, language, defaults),
          refresher([&tokens] { return tokens.currentToken(); },
                    [](RequestContext) -> QCoro::Task<QString> { co_return QString(); }, [] {}),
          api(tokenProvider, headers, transport, refresher, clock, retryStatus) {}

    QNetworkAccessManager manager;
    HttpTransport transport{&manager};
    DefaultTokenProvider tokenProvider;
    FixedDevice device;
    English language;
    HeaderProvider headers;
    ManualClock clock;
    ServiceRetryStatus retryStatus;
    TokenRefreshCoordinator refresher;
    APIService api;
};
