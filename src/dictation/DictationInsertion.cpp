#include "DictationInsertion.h"

#include "platform/async/Clock.h"
#include "platform/desktop/AccessibilityReader.h"
#include "platform/desktop/SessionLockState.h"
#include "platform/desktop/WindowFocusReader.h"
#include "services/L10n.h"

#include <QFileInfo>

DictationInsertion::DictationInsertion(WindowFocusReader &windows, AccessibilityReader &accessibility,
                                       SessionLockState &lock, DictationPasteTransport transport_,
                                       const Clock &clock, QObject *parent)
    : QObject(parent), transport(std::move(transport_)), m_windows(windows), m_accessibility(accessibility),
      m_clock(clock) {
    readFocus = [this] {
        return currentFocus();
    };
    readDestination = [this](const DictationFocusSnapshot &s) {
        return currentDestination(s);
    };
    secureInput = [&lock] {
        return lock.isLocked();
    };
}

void DictationInsertion::capture() {
    m_target.reset();
    m_target = readFocus();
    m_invalidReason.reset();
    m_destinationCache.reset();
}

std::optional<DictationDestination> DictationInsertion::destination() {
    if (m_destinationCache) {
        return m_destinationCache;
    }
    if (!m_target) {
        return std::nullopt;
    }
    m_destinationCache = readDestination(*m_target);
    return m_destinationCache;
}

void DictationInsertion::invalidateForInput() {
    m_invalidReason = L10n::text("mac.dictation.destination.inputChanged",
                                               "Keyboard or mouse input changed the destination.");
}

void DictationInsertion::noteAppActivation() {
    if (!m_target) {
        return;
    }
    const std::optional<DictationFocusSnapshot> current = readFocus();
    if (current && current->pid != m_target->pid) {
        m_invalidReason = L10n::text("mac.dictation.destination.appChangedDuringDictation",
                                                   "The active app changed during dictation.");
    }
}

std::optional<QString> DictationInsertion::validate() {
    if (m_invalidReason) {
        return m_invalidReason;
    }
    if (secureInput()) {
        return L10n::text("mac.dictation.destination.secureInput",
                                        "Secure keyboard input is active.");
    }
    if (m_target) {
        if (const std::optional<DictationFocusSnapshot> current = readFocus()) {
            return m_target->changeReason(*current);
        }
    }
    return L10n::text("mac.dictation.destination.unavailable",
                                    "No destination app is available.");
}

DictationPasteTransport::Check DictationInsertion::validator() {
    return [self = QPointer(this)]() -> std::optional<QString> {
        if (!self) {
            return L10n::text(QStringLiteral("mac.dictation.destination.ended"), QStringLiteral("Dictation ended."));
        }
        return self->validate();
    };
}

std::optional<QPointF> DictationInsertion::focusedElementCenter() {
    if (!m_target || !m_target->element) {
        return std::nullopt;
    }
    const std::optional<QRect> extents = m_accessibility.extents(*m_target->element);
    if (!extents || extents->width() < 0 || extents->height() < 0) {
        return std::nullopt;
    }
    return QPointF(extents->x() + 0.5 * extents->width(), extents->y() + 0.5 * extents->height());
}

DictationPasteTransport::Chord DictationInsertion::pasteChord() const {
    return m_target ? DictationPasteTransport::chordFor(m_target->wmClass)
                    : DictationPasteTransport::Chord::ControlV;
}

void DictationInsertion::clear() {
    m_target.reset();
    m_invalidReason.reset();
    m_destinationCache.reset();
}

std::optional<DictationFocusSnapshot> DictationInsertion::currentFocus() {
    const std::optional<ActiveWindow> window = m_windows.activeWindow();
    if (!window) {
        return std::nullopt;
    }
    DictationFocusSnapshot snapshot;
    snapshot.pid = window->pid.value_or(0);
    if (!window->appName.isEmpty()) {
        snapshot.appName = window->appName;
    }
    snapshot.window = window->window;
    snapshot.appIdentity = window->appIdentity();
    snapshot.wmClass = window->wmClassClass;
    snapshot.iconName = window->iconName;
    if (snapshot.pid > 0 && m_accessibility.isAvailable()) {
        snapshot.element = m_accessibility.focusedElement(snapshot.pid);
    }
    if (snapshot.element) {
        snapshot.selection = m_accessibility.selection(*snapshot.element);
        snapshot.secure = isSecureField(*snapshot.element);
    }
    return snapshot;
}

DictationDestination DictationInsertion::currentDestination(const DictationFocusSnapshot &snapshot) {
    DictationDestination result;
    result.appName = snapshot.appName;
    const bool running = snapshot.pid <= 0 || QFileInfo::exists(QStringLiteral("/proc/%1").arg(snapshot.pid));
    if (running && !snapshot.appIdentity.isEmpty()) {
        result.bundleID = snapshot.appIdentity;
    }
    if (snapshot.element) {
        result.domain = webDomain(*snapshot.element);
    }
    return result;
}

std::optional<QString> DictationInsertion::webDomain(const AccessibleRef &element) {
    const QDateTime deadline = m_clock.now().addMSecs(kWebWalkLimit.count());
    std::optional<QString> domain;
    std::optional<AccessibleRef> current = element;
    for (int visited = 0; current && visited < kMaxWebAncestors && m_clock.now() < deadline; ++visited) {
        if (m_accessibility.role(*current) == AccessibilityReader::Role::WebDocument) {
            if (const std::optional<QString> url = m_accessibility.documentUrl(*current)) {
                if (auto found = DictationDestination::normalizedDomain(*url)) {
                    domain = found;
                }
            }
        }
        current = m_accessibility.parent(*current);
    }
    return domain;
}

bool DictationInsertion::isSecureField(const AccessibleRef &element) {
    return m_accessibility.role(element) == AccessibilityReader::Role::PasswordText;
}
