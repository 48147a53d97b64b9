/*
 * Records each successful start and keeps its completion for good, so that complete() can run a
 * session's completion at a later time, while cancel() only counts.
 */
#include "MemoryWebAuthBrowser.h"

bool MemoryWebAuthBrowser::start(const QUrl &url, const QString &callbackScheme, Completion completion) {
    if (!startSucceeds) {
        return false;
    }
    opened.append(url);
    schemes.append(callbackScheme);
    m_completions.append(std::move(completion));
    return true;
}

void MemoryWebAuthBrowser::cancel() {
    ++cancelCount;
}

void MemoryWebAuthBrowser::complete(std::optional<QUrl> callbackUrl, Ending ending, qsizetype session) {
    if (session < 0) {
        session = m_completions.size() - 1;
    }
    // With no session recorded the default index stays -1 and nothing runs.
    if (session >= 0 && session < m_completions.size()) {
        m_completions[session](std::move(callbackUrl), ending);
    }
}
