#pragma once

#include "platform/web_auth/WebAuthBrowser.h"

#include <optional>

// Opens the sign-in page in the user's default browser. The browser itself
// cannot be watched: the callback comes back as a URL open event of the app
// (see deliver()), and a browser closed by the user is never reported.
//
// Any local program can open a URL of the callback scheme, and an old or
// second browser tab can send one too, so only a callback that carries the
// "state" value of the page this session opened ends it; others are ignored
// and the session keeps waiting.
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
    // is the session's callback scheme and it belongs to the session (see
    // above). Returns whether the URL was taken.
    bool deliver(const QUrl &url);

    bool isRunning() const { return bool(m_completion); }

    // The value of the first query item named `name` (exactly), decoded;
    // nullopt when there is none or it has no "=".
    static std::optional<QString> queryValue(const QUrl &url, const QString &name);

private:
    Opener m_open;
    QString m_scheme;
    std::optional<QString> m_state;
    Completion m_completion;
};
