/*
 * Turns the monitor's raw input events into callbacks for holding the chosen key, double-tapping
 * Fn, cancelling and other interaction. Events arrive through handle(), which compares each
 * modifier change with the last known state and reports only the edges. The chosen key and Fn are
 * tracked separately, so a double tap of Fn is noticed whichever key is chosen for holding.
 */
#include "DictationShortcut.h"

#include "platform/desktop/GlobalInputMonitor.h"
#include "services/L10n.h"

namespace {

// Modifiers that keep a tap of the Fn stand-in from counting towards a double
// tap. Not Control: the stand-in, right Ctrl, is a Control key itself, and
// tools that type it through XTest (xdotool) press left Ctrl with it to set the
// Control modifier, so its taps always come with Control.
constexpr quint64 kDoubleTapVetoes = InputFlags::Shift | InputFlags::Option | InputFlags::Command;

void call(const std::function<void()> &callback) {
    if (callback) {
        callback();
    }
}

} // namespace

// Fixed, untranslated text, unlike title(). keyFromRawValue() compares it exactly, so a changed
// string no longer maps back to its key.
QString DictationShortcut::rawValue(Key key) {
    return key == Key::Fn ? QStringLiteral("Fn / Globe") : QStringLiteral("Right Option");
}

std::optional<DictationShortcut::Key> DictationShortcut::keyFromRawValue(const QString &raw) {
    for (Key key : {Key::Fn, Key::RightOption}) {
        if (raw == rawValue(key)) {
            return key;
        }
    }
    return std::nullopt;
}

QString DictationShortcut::title(Key key) {
    return key == Key::Fn ? L10n::text(QStringLiteral("mac.dictation.shortcut.fnGlobe"), QStringLiteral("Right Ctrl"))
                          : L10n::text(QStringLiteral("mac.dictation.shortcut.rightOption"), QStringLiteral("Right Alt"));
}

DictationShortcut::DictationShortcut(GlobalInputMonitor &monitor) : m_monitor(monitor) {
    m_monitor.setHandler([this](const InputEvent &event) { handle(event); });
}

DictationShortcut::~DictationShortcut() {
    // The handler captures this, so it is removed before the object goes away; the monitor is only
    // referenced here.
    m_monitor.setHandler({});
    m_monitor.stop();
}

bool DictationShortcut::install() {
    return m_monitor.install();
}

void DictationShortcut::stop() {
    m_monitor.stop();
    m_state = {};
    m_fnState = {};
    m_doubleTap = {};
}

bool DictationShortcut::isInstalled() const {
    return m_monitor.isInstalled();
}

void DictationShortcut::setDoubleTapFnEnabled(bool enabled) {
    m_doubleTapFnEnabled = enabled;
    m_doubleTap = {};
}

void DictationShortcut::handle(const InputEvent &event) {
    if (event.ownEvent) {
        return;
    }
    switch (event.type) {
    case InputEvent::Type::TapDisabled:
        // No onHold(false) is sent for a key that was down; onCancel is what ends the hold.
        m_state = {};
        m_fnState = {};
        m_doubleTap = {};
        call(onCancel);
        m_monitor.reenable();
        call(onUnavailable);
        return;
    case InputEvent::Type::LeftMouseDown:
    case InputEvent::Type::RightMouseDown:
    case InputEvent::Type::OtherMouseDown:
        m_doubleTap = {};
        call(onInteraction);
        return;
    case InputEvent::Type::KeyDown:
        // Fn is followed through its flag below. Handled as an ordinary key, its own press would
        // cancel the hold and clear the double tap.
        if (event.keyCode == InputKeyCode::Fn) {
            return;
        }
        m_doubleTap = {};
        // m_state.held stays set, so releasing the key still sends onHold(false) after the cancel.
        if (event.keyCode == InputKeyCode::Escape || m_state.held) {
            call(onCancel);
        }
        call(onInteraction);
        return;
    case InputEvent::Type::FlagsChanged:
        break;
    }

    const bool fnDown = (event.flags & InputFlags::Fn) != 0;
    bool doubleTapped = false;
    if (fnDown != m_fnState.held) {
        m_fnState.held = fnDown;
        if (!m_doubleTapFnEnabled || (event.flags & kDoubleTapVetoes) != 0) {
            m_doubleTap = {};
        } else {
            // Nanoseconds become seconds: 250000000 gives 0.25.
            doubleTapped = m_doubleTap.update(fnDown, double(event.timestampNs) / 1e9);
        }
    }
    if (key == Key::Fn || event.keyCode == InputKeyCode::RightOption) {
        const bool held = key == Key::Fn ? fnDown : (event.flags & InputFlags::RightOptionDevice) != 0;
        if (held != m_state.held) {
            m_state.held = held;
            if (onHold) {
                onHold(held);
            }
        }
    }
    // Comes last, so with Fn as the chosen key onHold runs before onDoubleTapFn for the same
    // event.
    if (doubleTapped) {
        call(onDoubleTapFn);
    }
}
