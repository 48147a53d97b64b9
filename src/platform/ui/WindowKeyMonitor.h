#pragma once

#include "PlainKey.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <optional>

class QKeyEvent;

// An invisible item that reports Space, Left, Right and Escape pressed anywhere
// in its own window, without keyboard focus. It leaves alone: key combinations
// (Shift, Ctrl, Alt, Meta), automatic repeats of Space and Escape, typing in an
// editable text field, and every key while a sheet or menu holds the focus.
// A handler of keyPressed() that handles the key calls accept(); the key
// press is then swallowed, otherwise it goes on as usual.
//
//   WindowKeyMonitor {
//       onKeyPressed: (key) => { if (key === PlainKey.Space) { player.toggle(); accept() } }
//   }
class WindowKeyMonitor : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit WindowKeyMonitor(QQuickItem *parent = nullptr);
    ~WindowKeyMonitor() override;

    // The key an event stands for, from its key, modifiers and repeat flag alone.
    static std::optional<PlainKey::Key> classify(const QKeyEvent &event);
    // True when the window's focus lies in an open popup (sheet, alert, menu).
    static bool popupHasFocus(QQuickWindow *window);
    // True when the window's focus is an editable text input.
    static bool editableHasFocus(QQuickWindow *window);

    // Marks the key being reported as handled; only meaningful inside keyPressed().
    Q_INVOKABLE void accept();

Q_SIGNALS:
    void keyPressed(PlainKey::Key key);

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QQuickWindow *window);

    QPointer<QQuickWindow> m_window;
    bool m_accepted = false;
};
