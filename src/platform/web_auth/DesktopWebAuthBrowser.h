#pragma once

#include "platform/web_auth/WebAuthBrowser.h"

// Opens the sign-in page in the user's default browser. The browser itself
// cannot be watched: the callback comes back as a URL open event of the app
// (see deliver()), and a browser closed by the user is never reported.
class DesktopWebAuthBrowser : public WebAuthBrowser {
public:
    using Opener = std::function<bool(const QUrl &)>;

    // `open` defaults to QDesktopServices::openUrl.
    explicit DesktopWebAuthBrowser(Opener open = {});

    // The app-wide browser that URL open events are handed to.
    static DesktopWebAuthBrowser &shared();

    bool start(const QUrl &url, const QString &callbackScheme, Completion completion) override;
    void cancel() override;

    // Ends the running session with `url` when its scheme (any letter case)
    // is the session's callback scheme. Returns whether the URL was taken.
    bool deliver(const QUrl &url);

private:
    Opener m_open;
    QString m_scheme;
    Completion m_completion;
};
