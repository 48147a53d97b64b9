#include "DesktopWebAuthBrowser.h"

#include <QDesktopServices>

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

bool DesktopWebAuthBrowser::start(const QUrl &url, const QString &callbackScheme, Completion completion) {
    cancel();
    if (!m_open(url)) {
        return false;
    }
    m_scheme = callbackScheme.toLower();
    m_completion = std::move(completion);
    return true;
}

void DesktopWebAuthBrowser::cancel() {
    Completion completion = std::exchange(m_completion, {});
    if (completion) {
        completion(std::nullopt, Ending::userCancelled);
    }
}

bool DesktopWebAuthBrowser::deliver(const QUrl &url) {
    if (!m_completion || url.scheme().toLower() != m_scheme) {
        return false;
    }
    Completion completion = std::exchange(m_completion, {});
    completion(url, Ending::callback);
    return true;
}
