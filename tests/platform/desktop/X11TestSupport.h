#pragma once

#include <QtGlobal>

struct xcb_connection_t;

// Injects keys and buttons into the private X server through XTest, the way a
// user's keyboard would, and reads the server's keymap.
class X11Injector {
public:
    X11Injector();
    ~X11Injector();
    X11Injector(const X11Injector &) = delete;
    X11Injector &operator=(const X11Injector &) = delete;

    // False when there is no X11 server with XTest to talk to.
    bool isUsable() const { return m_usable; }
    int keyCode(quint32 keysym) const;
    void key(quint32 keysym, bool press);
    void tap(quint32 keysym);
    void button(int button, bool press);
    void setActiveWindow(quint32 window);
    void removeActiveWindow();

private:
    xcb_connection_t *m_connection = nullptr;
    bool m_usable = false;
    quint32 m_root = 0;
};

// The reason an X11 test has to skip, or empty when it can run.
const char *x11SkipReason(const X11Injector &injector);
