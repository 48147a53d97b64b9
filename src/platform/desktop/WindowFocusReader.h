#pragma once

#include <QString>
#include <functional>
#include <optional>

// The window that has the keyboard focus and the application behind it.
struct ActiveWindow {
    quint32 window = 0;
    std::optional<qint32> pid;
    QString wmClassInstance;
    QString wmClassClass;
    QString desktopFileId; // empty when the window does not name its desktop file
    QString appName;       // the desktop entry's Name, else the WM_CLASS class
    QString iconName;      // the desktop entry's Icon (a theme name or a file); empty without one

    // The identity sent as the destination application: the desktop-file id
    // when known, else the WM_CLASS instance.
    QString appIdentity() const { return desktopFileId.isEmpty() ? wmClassInstance : desktopFileId; }
};

class WindowFocusReader {
public:
    virtual ~WindowFocusReader() = default;

    // The active window now; none when there is none or it cannot be read.
    virtual std::optional<ActiveWindow> activeWindow() = 0;

    // Called on the main thread after the active window changed.
    void setActivationHandler(std::function<void()> handler) { m_activation = std::move(handler); }

protected:
    void notifyActivation() {
        if (m_activation) {
            m_activation();
        }
    }

private:
    std::function<void()> m_activation;
};
