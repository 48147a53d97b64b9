#pragma once

#include <QRect>
#include <QString>
#include <optional>

// One accessible object of another application: its bus name and object path.
struct AccessibleRef {
    QString service;
    QString path;
    friend bool operator==(const AccessibleRef &, const AccessibleRef &) = default;
};

// A text selection, or the caret as an empty range; compared only for equality.
struct TextSelection {
    int start = 0;
    int end = 0;
    friend bool operator==(const TextSelection &, const TextSelection &) = default;
};

// Element-level facts about other applications' user interfaces. Every read
// is bounded by a short timeout; a failed or timed-out read is an absent
// value, never an error. Text contents are never read.
class AccessibilityReader {
public:
    enum class Role { Other, PasswordText, WebDocument };

    virtual ~AccessibilityReader() = default;

    // Whether element-level facts can be read at all (accessibility is on).
    virtual bool isAvailable() = 0;
    // The last element of process `pid` that took the keyboard focus.
    virtual std::optional<AccessibleRef> focusedElement(qint32 pid) = 0;
    virtual std::optional<TextSelection> selection(const AccessibleRef &element) = 0;
    virtual std::optional<Role> role(const AccessibleRef &element) = 0;
    // The address of a web document ("DocURL", else "URI").
    virtual std::optional<QString> documentUrl(const AccessibleRef &element) = 0;
    virtual std::optional<AccessibleRef> parent(const AccessibleRef &element) = 0;
    // Position and size in screen coordinates, origin top left.
    virtual std::optional<QRect> extents(const AccessibleRef &element) = 0;
};
