/*
 * Points the client at the local server through an environment variable and collects log lines
 * while one test runs, then undoes both.
 */
#include "BackendFixture.h"

#include "platform/core/Log.h"

BackendFixture::BackendFixture() {
    qputenv("CORVANE_API_BASE_URL", (server.baseUrl().toString() + QStringLiteral("/api/v1")).toUtf8());
    Log::setSink([this](const QString &line) { logLines.append(line); });
}

BackendFixture::~BackendFixture() {
    // The sink captures `this`, so it is replaced here, before logLines is destroyed.
    Log::setSink({});
    qunsetenv("CORVANE_API_BASE_URL");
}

QList<double> BackendFixture::waits() const {
    QList<double> seconds;
    for (const auto wait : clock.requestedSleeps()) {
        seconds.append(double(wait.count()) / 1000.0);
    }
    return seconds;
}

bool BackendFixture::logged(const QString &prefix) const {
    return std::any_of(logLines.begin(), logLines.end(),
                       [&](const QString &line) { return line.startsWith(prefix); });
}
