#pragma once

#include "platform/desktop/WindowFocusReader.h"

#include <QHash>
#include <QObject>

class QSocketNotifier;
struct xcb_connection_t;

// The active window of an X11 session from the window manager's
// _NET_ACTIVE_WINDOW (or the X input focus when no window manager publishes
// it), with its _NET_WM_PID, WM_CLASS and desktop-file id. Changes of
// _NET_ACTIVE_WINDOW are reported as activations. Titles are never read.
class EwmhWindowFocusReader : public QObject, public WindowFocusReader {
    Q_OBJECT
public:
    explicit EwmhWindowFocusReader(QObject *parent = nullptr);
    ~EwmhWindowFocusReader() override;

    std::optional<ActiveWindow> activeWindow() override;

    // The Name of the desktop entry `desktopId` (with or without ".desktop")
    // in the XDG application folders; empty when there is none.
    static QString desktopEntryName(const QString &desktopId);
    // A key of the desktop entry's main group; empty without the entry or the key.
    static QString desktopEntryValue(const QString &desktopId, const QString &key);

private:
    bool connectIfNeeded();
    void drain();
    quint32 atom(const char *name);
    QByteArray property(quint32 window, quint32 property, quint32 type, bool *exists = nullptr);
    quint32 focusedWindow();

    xcb_connection_t *m_connection = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    quint32 m_root = 0;
    QHash<QByteArray, quint32> m_atoms;
};
