/*
 * Builds a whole client around a local HTTP server, so tests send real requests while retry delays
 * pass on a manual clock. The api member draws its headers, transport, token refresher and clock
 * from the members declared above it. finish() drives a call by alternating between the event loop
 * and the clock, and the recorded sleeps, log lines and refusals stay readable afterwards.
 */
#pragma once

#include "backend/APIResponse.h"
#include "backend/APIService.h"
#include "backend/DefaultTokenProvider.h"
#include "backend/DeviceUUIDProvider.h"
#include "backend/HeaderProvider.h"
#include "backend/HttpTransport.h"
#include "backend/LanguageProvider.h"
#include "backend/MemoryTokenStore.h"
#include "backend/ServiceRetryStatus.h"
#include "backend/TokenRefreshCoordinator.h"
#include "backend/TokenRefreshService.h"
#include "platform/async/ManualClock.h"
#include "platform/defaults/MemoryDefaults.h"

#include "LocalHttpServer.h"
#include "RunSync.h"

#include <QNetworkAccessManager>
#include <QStringList>
#include <gtest/gtest.h>

struct FixedDevice : DeviceUUIDProvider {
    QString uuid = QStringLiteral("0F2D3C4B-1111-2222-3333-444455556666");
    QString persistentDeviceUUID() override { return uuid; }
};

struct SettableLanguage : LanguageProvider {
    QString code = QStringLiteral("en");
    QMap<QString, QString> texts;
    QString currentLanguageCode() const override { return code; }
    QString localizedWithDefault(const QString &key, const QString &englishDefault) const override {
        // A key absent from texts gives the English default, so a test sets just the strings it
        // cares about.
        return texts.value(key, englishDefault);
    }
};

// The payload the tests decode: {"name": text}.
struct Pong {
    QString name;
    static Pong fromJson(const QJsonValue &value) {
        return {Json::required<QString>(Json::as<QJsonObject>(value, QString()), QStringLiteral("name"))};
    }
};

// The client wired to a LocalHttpServer, with a manual clock for every wait
// and an in-memory token store holding "old-token".
class BackendFixture : public ::testing::Test {
protected:
    BackendFixture();
    ~BackendFixture() override;

    ScriptedResponse pong(int status = 200) const {
        return ScriptedResponse::json(status, R"({"name":"pong"})");
    }
    static ScriptedResponse refreshed(const QByteArray &token) {
        // The token is pasted into the JSON text unescaped, so it must not contain quotes or
        // backslashes.
        return ScriptedResponse::json(
            200, R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":{"token":")" + token +
                     R"(","user_id":7}})");
    }

    QCoro::Task<Pong> getPong(const QString &path = QStringLiteral("ping"), RequestContext context = {}) {
        return api.request<Pong>(path, "GET", std::nullopt, &Pong::fromJson, std::move(context));
    }

    // Drives `started` to its end: runs the loop and moves the clock to each wait it makes.
    template <typename T> T finish(Started<T> &started) {
        while (!started.done()) {
            // A task asleep on the manual clock cannot finish by itself, so a pending sleep ends
            // this wait as well as completion does.
            if (!waitUntil([&] { return started.done() || clock.pendingSleeps() > 0; })) {
                throw std::runtime_error("neither finished nor waiting");
            }
            // The wait may have ended because the task finished, and then there is no sleep to
            // advance to.
            if (!started.done()) {
                clock.advanceToNextSleep();
            }
        }
        return started.result();
    }
    template <typename T> T finish(QCoro::Task<T> task) {
        Started<T> started(std::move(task));
        return finish(started);
    }
    // Waits in seconds, as requested from the clock.
    QList<double> waits() const;
    bool logged(const QString &prefix) const;

    // Members are built from top to bottom and destroyed in reverse, so each object must stay
    // below those it is given: transport below manager, refreshService below clock and
    // retryStatus, api below them all.
    LocalHttpServer server;
    QNetworkAccessManager manager;
    HttpTransport transport{&manager};
    MemoryTokenStore tokens{QStringLiteral("old-token")};
    DefaultTokenProvider tokenProvider{tokens};
    FixedDevice device;
    SettableLanguage language;
    MemoryDefaults defaults;
    HeaderProvider headers{device, language, defaults};
    ManualClock clock;
    ServiceRetryStatus retryStatus;
    TokenRefreshService refreshService{transport, headers, tokens, clock, retryStatus};
    int refusals = 0;
    TokenRefreshCoordinator refresher{
        [this] { return tokens.currentToken(); },
        [this](RequestContext context) { return refreshService.refreshToken(context); },
        [this] {
            // Counts the calls so that a test can assert how often this callback ran.
            ++refusals;
        }};
    APIService api{tokenProvider, headers, transport, refresher, clock, retryStatus};
    QStringList logLines;
};
