#pragma once

#include "dictation/DictationDestination.h"
#include "dictation/DictationFocusSnapshot.h"
#include "dictation/DictationPasteTransport.h"

#include <QObject>
#include <QPointF>
#include <functional>
#include <optional>

class AccessibilityReader;
class Clock;
class SessionLockState;
class WindowFocusReader;

// Remembers where the user was typing when a dictation started and tells,
// before each paste step, whether that place is still the same. Window-level
// facts come from the window manager; element-level facts (field, selection,
// password role, web address) from accessibility when it is on. Main thread.
class DictationInsertion : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxWebAncestors = 80;
    static constexpr std::chrono::milliseconds kWebWalkLimit{500};

    DictationInsertion(WindowFocusReader &windows, AccessibilityReader &accessibility, SessionLockState &lock,
                       DictationPasteTransport transport, const Clock &clock, QObject *parent = nullptr);

    // Takes a new target from the current focus and forgets earlier doubts.
    void capture();
    // The destination of the target, derived once; none without a target.
    std::optional<DictationDestination> destination();
    // Key or mouse input happened: the target is doubtful.
    void invalidateForInput();
    // Another window became active: doubtful when it belongs to another process.
    void noteAppActivation();
    // Absent while the target is still valid, else a reason for the user.
    std::optional<QString> validate();
    // The check handed to the paste transport; reports "ended" once this object is gone.
    DictationPasteTransport::Check validator();
    // Centre of the target's focused element on screen (top-left origin).
    std::optional<QPointF> focusedElementCenter();
    // The chord that pastes into the target's window.
    DictationPasteTransport::Chord pasteChord() const;
    // Forgets target, reason and destination together (the session's reset).
    void clear();

    const std::optional<DictationFocusSnapshot> &target() const { return m_target; }
    const std::optional<QString> &invalidReason() const { return m_invalidReason; }

    std::optional<DictationFocusSnapshot> currentFocus();
    DictationDestination currentDestination(const DictationFocusSnapshot &snapshot);
    // The site of the outermost web document around `element`.
    std::optional<QString> webDomain(const AccessibleRef &element);
    bool isSecureField(const AccessibleRef &element);

    DictationPasteTransport transport;
    std::function<std::optional<DictationFocusSnapshot>()> readFocus;
    std::function<DictationDestination(const DictationFocusSnapshot &)> readDestination;
    std::function<bool()> secureInput;

private:
    WindowFocusReader &m_windows;
    AccessibilityReader &m_accessibility;
    const Clock &m_clock;
    std::optional<DictationFocusSnapshot> m_target;
    std::optional<QString> m_invalidReason;
    std::optional<DictationDestination> m_destinationCache;
};
