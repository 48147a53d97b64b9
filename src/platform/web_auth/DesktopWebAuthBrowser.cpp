/*
 * Runs one sign-in attempt at a time through the desktop's browser. start() opens the page and
 * keeps what a callback must match; deliver() or cancel() ends the attempt and calls the
 * completion. A set m_completion is what marks an attempt as pending.
 */
#include "DesktopWebAuthBrowser.h"

#include "platform/core/Log.h"

#include <QDesktopServices>
#include <QStringList>

DesktopWebAuthBrowser::DesktopWebAuthBrowser(Opener open) : m_open(std::move(open)) {
    if (!m_open) {
        m_open = [](const QUrl &url) {
            return QDesktopServices::openUrl(url);
        };
    }
}

DesktopWebAuthBrowser &DesktopWebAuthBrowser::shared() {
    static DesktopWebAuthBrowser browser;
    return browser;
}

std::optional<QString> DesktopWebAuthBrowser::queryValue(const QUrl &url, const QString &name) {
    // Splitting the encoded text keeps an escaped "&" inside its value: "a=x%26y" yields "x&y".
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty()) {
        return std::nullopt;
    }
    for (const QString &item : query.split(QLatin1Char('&'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString itemName =
            QUrl::fromPercentEncoding(item.left(equals < 0 ? item.size() : equals).toUtf8());
        if (itemName != name) {
            continue;
        }
        // A bare "state" counts as absent, while "state=" gives an empty string. The first item of
        // that name decides.
        if (equals < 0) {
            return std::nullopt;
        }
        return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
    }
    return std::nullopt;
}

bool DesktopWebAuthBrowser::start(const QUrl &url, const QString &callbackScheme, Completion completion) {
    // A pending attempt ends as cancelled even if the browser then fails to open.
    cancel();
    if (!m_open(url)) {
        return false;
    }
    m_scheme = callbackScheme.toLower();
    m_state = queryValue(url, QStringLiteral("state"));
    m_completion = std::move(completion);
    return true;
}

void DesktopWebAuthBrowser::cancel() {
    // Emptied before the call, so a completion that calls start() does not have its new attempt
    // wiped or itself called twice.
    Completion completion = std::exchange(m_completion, {});
    m_state.reset();
    if (completion) {
        completion(std::nullopt, Ending::userCancelled);
    }
}

bool DesktopWebAuthBrowser::deliver(const QUrl &url) {
    if (!m_completion || url.scheme().toLower() != m_scheme) {
        return false;
    }
    // A mismatch leaves the attempt pending, so the right callback can still arrive.
    if (m_state && queryValue(url, QStringLiteral("state")) != m_state) {
        // Never log the URL: it may carry an authorisation code.
        Log::tagged(QStringLiteral("🔐"), QStringLiteral("SignIn"),
                    QStringLiteral("Ignored a sign-in callback of another attempt; still waiting"));
        return false;
    }
    Completion completion = std::exchange(m_completion, {});
    m_state.reset();
    completion(url, Ending::callback);
    return true;
}
