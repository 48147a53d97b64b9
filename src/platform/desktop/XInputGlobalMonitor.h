#pragma once

#include "platform/desktop/GlobalInputMonitor.h"
#include "platform/desktop/X11Keymap.h"

#include <QObject>
#include <bitset>

class OwnEventWindow;
class QSocketNotifier;
struct xcb_connection_t;

// The global input monitor of an X11 session: XInput 2 raw key and button
// events on the root window (version 2.1 or later, so other clients' grabs do
// not hide them), read on the main thread through its own X connection.
// Modifier presses become flags-changed events; the wheel (buttons 4 to 7) is
// never reported. Key codes and typed keys are never logged.
class XInputGlobalMonitor : public QObject, public GlobalInputMonitor {
    Q_OBJECT
public:
    // `ownEvents` (may be null) lists the app's own upcoming synthetic keystrokes.
    explicit XInputGlobalMonitor(OwnEventWindow *ownEvents = nullptr, QObject *parent = nullptr);
    ~XInputGlobalMonitor() override;

    bool install() override;
    void stop() override;
    bool isInstalled() const override { return m_connection != nullptr; }
    void reenable() override;

private:
    enum class Role { None, Shift, Control, Alt, Super, RightControl, RightAlt };

    bool open();
    void close();
    void drain();
    void dispatch(void *event);
    void rawKey(int keyCode, bool press, quint32 time);
    void rawButton(int button, quint32 time);
    Role roleOf(int keyCode) const;
    quint64 flagsWord() const;

    OwnEventWindow *m_ownEvents;
    xcb_connection_t *m_connection = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    quint8 m_inputOpcode = 0;
    X11Keymap m_keymap;
    std::bitset<256> m_pressed;
};
