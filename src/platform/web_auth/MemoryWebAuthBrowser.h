#pragma once

#include "platform/web_auth/WebAuthBrowser.h"

#include <QList>

// Test double: records the pages it was asked to open and lets the test end
// the latest session by hand.
class MemoryWebAuthBrowser : public WebAuthBrowser {
public:
    bool start(const QUrl &url, const QString &callbackScheme, Completion completion) override;
    void cancel() override;

    // Ends session number `session` (default: the latest), even one that was
    // cancelled or replaced: a late completion.
    void complete(std::optional<QUrl> callbackUrl, Ending ending, qsizetype session = -1);

    bool startSucceeds = true;
    QList<QUrl> opened;
    QList<QString> schemes;
    int cancelCount = 0;

private:
    QList<Completion> m_completions;
};
