#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QQuickWindow>
#include <chrono>

// Counts the frames a window draws (one per QQuickWindow::frameSwapped) and
// tells when it has come to rest: for the checks that a screen with nothing
// changing draws nothing. While a counter lives the text cursor does not
// blink: its blink is the desktop's setting and would draw a frame every
// half second in any focused field.
class FrameCounter {
public:
    explicit FrameCounter(QQuickWindow *window);
    ~FrameCounter();
    FrameCounter(const FrameCounter &) = delete;
    FrameCounter &operator=(const FrameCounter &) = delete;

    int frames() const { return m_frames; }

    // Runs the event loop until the window has drawn no frame for `quiet`;
    // false when it still draws after `limit`.
    bool waitForRest(std::chrono::milliseconds quiet = std::chrono::seconds(1),
                     std::chrono::milliseconds limit = std::chrono::seconds(10));

    // The frames the window draws while the event loop runs for `span`.
    int framesDuring(std::chrono::milliseconds span = std::chrono::seconds(2));

private:
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_connection;
    int m_frames = 0;
    int m_flashTime = 0;
};
