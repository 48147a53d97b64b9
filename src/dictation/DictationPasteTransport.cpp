#include "DictationPasteTransport.h"

#include "dictation/DictationClipboard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"
#include "services/L10n.h"

namespace {

// Terminal emulators paste with Ctrl+Shift+V (Ctrl+V is a control character there).
const QStringList &terminalClasses() {
    static const QStringList classes = {
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("gnome-terminal"),
        QStringLiteral("konsole"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("tilix"),
        QStringLiteral("terminator"),
        QStringLiteral("kitty"),
        QStringLiteral("alacritty"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("kgx"),
    };
    return classes;
}

QString copiedReason(const QString &reason) {
    return L10n::text(QStringLiteral("mac.dictation.paste.copiedReason"), QStringLiteral("Copied. %@"))
        .replace(QLatin1String("%@"), reason);
}

QString cancelledClipboard() {
    return L10n::text("mac.dictation.paste.cancelledClipboard",
                                    "Paste cancelled. Your text is on the clipboard.");
}

} // namespace

DictationPasteTransport DictationPasteTransport::withDefaults(KeystrokePoster &poster,
                                                              DictationClipboard &clipboard,
                                                              Sleeper &sleeper) {
    DictationPasteTransport transport;
    transport.hasAccess = [&poster] {
        return poster.hasAccess();
    };
    transport.prepare = [&poster] {
        return poster.prepare();
    };
    transport.writeClipboard = [&clipboard](const QString &text) {
        return clipboard.write(text);
    };
    transport.restoreClipboard = [&clipboard] {
        clipboard.scheduleRestore();
    };
    transport.keepClipboard = [&clipboard] {
        clipboard.keep();
    };
    transport.post = [&poster](KeystrokePoster::Key key, bool down) {
        poster.post(key, down);
    };
    transport.pause = [&sleeper](CancelToken cancel) {
        return sleeper.sleep(kPause, cancel);
    };
    return transport;
}

DictationPasteTransport::Chord DictationPasteTransport::chordFor(const QString &wmClass) {
    return terminalClasses().contains(wmClass.toLower()) ? Chord::ControlShiftV : Chord::ControlV;
}

void DictationPasteTransport::modifiers(Chord chord, bool down) {
    if (down) {
        post(KeystrokePoster::Key::Control, true);
        if (chord == Chord::ControlShiftV) {
            post(KeystrokePoster::Key::Shift, true);
        }
    } else {
        if (chord == Chord::ControlShiftV) {
            post(KeystrokePoster::Key::Shift, false);
        }
        post(KeystrokePoster::Key::Control, false);
    }
}

QCoro::Task<std::optional<QString>> DictationPasteTransport::paste(QString text, std::optional<qint32> pid,
                                                                   Check check, CancelToken cancel,
                                                                   Chord chord) {
    if (cancel.isCancelled()) {
        co_return L10n::text("mac.dictation.paste.cancelled",
                                           "Cancelled. Text is available in history.");
    }
    switch (writeClipboard(text)) {
    case DictationClipboard::WriteResult::Written:
        break;
    case DictationClipboard::WriteResult::Failed:
        co_return L10n::text("mac.dictation.paste.clipboardFailed",
                                           "Couldn’t write to the clipboard. Try Copy again.");
    case DictationClipboard::WriteResult::LeftAlone:
        co_return L10n::text("mac.dictation.paste.clipboardKept",
                             "Not pasted, so that what you copied stays on the clipboard (it’s too large to "
                             "put back). Use Copy.");
    }
    std::optional<QString> message = co_await postPasteShortcut(pid, std::move(check), cancel, chord);
    if (message) {
        keepClipboard();
    } else {
        restoreClipboard();
    }
    co_return message;
}

QCoro::Task<std::optional<QString>> DictationPasteTransport::postPasteShortcut(std::optional<qint32> pid,
                                                                               Check check,
                                                                               CancelToken cancel,
                                                                               Chord chord) {
    if (!hasAccess()) {
        co_return L10n::text(
            "mac.dictation.paste.accessibilityRequired",
            "Copied. Auto-paste isn’t available on this desktop; press Ctrl+V to paste.");
    }
    if (!pid) {
        co_return L10n::text("mac.dictation.paste.noDestination",
                                           "Copied. No destination app was captured.");
    }
    if (auto reason = check()) {
        co_return copiedReason(*reason);
    }
    if (!prepare()) {
        co_return L10n::text("mac.dictation.paste.prepareFailed",
                                           "Couldn’t prepare the paste shortcut. Use Copy.");
    }

    bool paused = true;
    try {
        co_await pause(cancel);
    } catch (const CancelledError &) {
        paused = false;
    }
    if (!paused) {
        co_return L10n::text("mac.dictation.paste.cancelledHistory",
                                           "Paste cancelled. Your text is available in history.");
    }
    if (cancel.isCancelled()) {
        co_return cancelledClipboard();
    }
    if (auto reason = check()) {
        co_return copiedReason(*reason);
    }

    modifiers(chord, true);
    try {
        co_await pause(cancel);
    } catch (const CancelledError &) {
        paused = false;
    }
    if (!paused || cancel.isCancelled()) {
        modifiers(chord, false);
        co_return cancelledClipboard();
    }
    if (auto reason = check()) {
        modifiers(chord, false);
        co_return copiedReason(*reason);
    }

    post(KeystrokePoster::Key::V, true);
    try {
        co_await pause(cancel);
    } catch (const CancelledError &) {
        // Past this point the paste completes regardless.
    }
    post(KeystrokePoster::Key::V, false);
    modifiers(chord, false);
    co_return std::nullopt;
}
