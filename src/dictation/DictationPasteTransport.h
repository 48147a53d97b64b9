#pragma once

#include "dictation/DictationClipboard.h"
#include "platform/async/CancelToken.h"
#include "platform/desktop/KeystrokePoster.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class Sleeper;

// Puts dictated text on the clipboard and posts the paste shortcut into the
// focused window, checking before each step that the destination is still the
// one captured. Once Ctrl is down, Ctrl up always follows. Main thread.
class DictationPasteTransport {
public:
    // Ctrl+V, or Ctrl+Shift+V for terminal emulators.
    enum class Chord { ControlV, ControlShiftV };
    // Absent while the destination is valid, otherwise a reason for the user.
    using Check = std::function<std::optional<QString>()>;

    static constexpr std::chrono::milliseconds kPause{30};

    std::function<bool()> hasAccess;
    // Resolves the keys; false when the shortcut cannot be prepared.
    std::function<bool()> prepare;
    std::function<DictationClipboard::WriteResult(const QString &)> writeClipboard;
    std::function<void()> restoreClipboard;
    std::function<void()> keepClipboard;
    std::function<void(KeystrokePoster::Key, bool down)> post;
    // Waits 30 ms; throws CancelledError when `cancel` fires.
    std::function<QCoro::Task<void>(CancelToken cancel)> pause;

    // The transport over the real keystroke poster, clipboard and sleeper.
    static DictationPasteTransport withDefaults(KeystrokePoster &poster, DictationClipboard &clipboard,
                                                Sleeper &sleeper);

    // Which chord a window of this WM_CLASS (class or instance) takes.
    static Chord chordFor(const QString &wmClass);

    // Writes `text` and pastes it; absent on success, otherwise the message
    // to show instead (the text then stays on the clipboard, except when the
    // task was cancelled before the write, the write failed or the clipboard
    // was left alone because its contents could not be put back).
    QCoro::Task<std::optional<QString>> paste(QString text, std::optional<qint32> pid, Check check,
                                              CancelToken cancel, Chord chord = Chord::ControlV);

private:
    QCoro::Task<std::optional<QString>> postPasteShortcut(std::optional<qint32> pid, Check check,
                                                          CancelToken cancel, Chord chord);
    void modifiers(Chord chord, bool down);
};
