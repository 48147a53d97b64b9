/*
 * Counts frameSwapped signals in m_frames and measures by comparing that count before and after a
 * stretch of event loop, with cursor blinking switched off for the counter's lifetime.
 */
#include "FrameCounter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>

namespace {

// Runs the event loop for `span`, waking for events only.
void runFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// The old flash time is saved before it is set to 0. With a null window nothing is connected and
// the count stays 0.
FrameCounter::FrameCounter(QQuickWindow *window)
    : m_window(window), m_flashTime(QGuiApplication::styleHints()->cursorFlashTime()) {
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    if (window) {
        m_connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { ++m_frames; });
    }
}

FrameCounter::~FrameCounter() {
    QObject::disconnect(m_connection);
    QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

// The limit is checked only between quiet spans, so a span begun just before it still runs out in
// full.
bool FrameCounter::waitForRest(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < limit.count()) {
        const int before = m_frames;
        runFor(quiet);
        if (m_frames == before) {
            return true;
        }
    }
    return false;
}

int FrameCounter::framesDuring(std::chrono::milliseconds span) {
    const int before = m_frames;
    runFor(span);
    return m_frames - before;
}
