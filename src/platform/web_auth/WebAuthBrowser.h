#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// Shows a sign-in page to the user and hands back the URL that the sign-in
// service redirects to through a custom scheme. One session at a time: a new
// start replaces the session that runs. Main thread.
class WebAuthBrowser {
public:
    enum class Ending {
        callback,      // a callback URL arrived
        userCancelled, // the user (or the program) ended the session
        failed,        // the session ended with another error
    };
    // Called once per started session, possibly from another thread.
    using Completion = std::function<void(std::optional<QUrl> callbackUrl, Ending ending)>;

    virtual ~WebAuthBrowser() = default;

    // Opens `url`; the first callback URL with `callbackScheme` ends the
    // session. Returns false when the page cannot be shown (then `completion`
    // is never called).
    virtual bool start(const QUrl &url, const QString &callbackScheme, Completion completion) = 0;
    // Ends the running session; its completion reports userCancelled.
    virtual void cancel() = 0;
};
