#pragma once

#include "platform/desktop/AccessibilityReader.h"

#include <QDBusMessage>
#include <QHash>
#include <QList>
#include <QVariant>
#include <chrono>

// Element-level facts from the AT-SPI accessibility bus (the address comes
// from org.a11y.Bus on the session bus). Every D-Bus call waits at most
// kCallTimeout; the search for the focused element is bounded in nodes and
// time. Calls block the calling thread: asking about the calling process's
// own user interface from its main thread would wait on itself, so that is
// answered as absent. Texts, names and addresses are never logged.
class AtSpiAccessibilityReader : public AccessibilityReader {
public:
    static constexpr std::chrono::milliseconds kCallTimeout{200};
    static constexpr std::chrono::milliseconds kFocusSearchLimit{500};
    static constexpr int kMaxFocusSearchNodes = 1500;

    // AT-SPI role numbers (AtspiRole) this reader tells apart.
    static constexpr quint32 kRolePasswordText = 40;
    static constexpr quint32 kRoleDocumentWeb = 95;

    AtSpiAccessibilityReader();
    ~AtSpiAccessibilityReader() override;
    AtSpiAccessibilityReader(const AtSpiAccessibilityReader &) = delete;
    AtSpiAccessibilityReader &operator=(const AtSpiAccessibilityReader &) = delete;

    bool isAvailable() override;
    std::optional<AccessibleRef> focusedElement(qint32 pid) override;
    std::optional<TextSelection> selection(const AccessibleRef &element) override;
    std::optional<Role> role(const AccessibleRef &element) override;
    std::optional<QString> documentUrl(const AccessibleRef &element) override;
    std::optional<AccessibleRef> parent(const AccessibleRef &element) override;
    std::optional<QRect> extents(const AccessibleRef &element) override;

    static Role roleFromAtSpi(quint32 role);

private:
    bool connectIfNeeded();
    std::optional<QDBusMessage> call(const AccessibleRef &element, const QString &interface,
                                     const QString &method, const QVariantList &arguments = {});
    std::optional<QVariant> property(const AccessibleRef &element, const QString &interface,
                                     const QString &name);
    std::optional<quint64> states(const AccessibleRef &element);
    QList<AccessibleRef> children(const AccessibleRef &element);
    std::optional<qint32> processId(const QString &service);
    std::optional<AccessibleRef> searchFocus(const AccessibleRef &application);

    QString m_connectionName;
    bool m_connected = false;
    QHash<QString, qint32> m_pids;
};
