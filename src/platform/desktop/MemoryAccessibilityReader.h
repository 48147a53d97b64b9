/*
 * Keeps an accessible tree in public fields that a caller fills directly or through add() and
 * node(), and serves it through the reader interface.
 */
#pragma once

#include "platform/desktop/AccessibilityReader.h"

#include <QHash>
#include <QMap>

// An in-memory accessible tree.
class MemoryAccessibilityReader : public AccessibilityReader {
public:
    // A field left unset is answered with nullopt, just like a path that is not in the map.
    struct Node {
        Role role = Role::Other;
        std::optional<TextSelection> selection;
        std::optional<QString> url;
        std::optional<AccessibleRef> parent;
        std::optional<QRect> extents;
    };

    bool isAvailable() override { return available; }
    std::optional<AccessibleRef> focusedElement(qint32 pid) override;
    std::optional<TextSelection> selection(const AccessibleRef &element) override;
    std::optional<Role> role(const AccessibleRef &element) override;
    std::optional<QString> documentUrl(const AccessibleRef &element) override;
    std::optional<AccessibleRef> parent(const AccessibleRef &element) override;
    std::optional<QRect> extents(const AccessibleRef &element) override;

    // Adds a node whose path is `path` on service ":1.1".
    AccessibleRef add(const QString &path, Node node);
    // Creates a default node when the path is unknown, so a mistyped path adds an entry.
    Node &node(const AccessibleRef &element) { return nodes[element.path]; }

    bool available = true;
    // Focused element by process id; it need not have an entry in `nodes`.
    QHash<qint32, AccessibleRef> focused;
    QMap<QString, Node> nodes;
    // Queries that find nothing count too; isAvailable() does not.
    int reads = 0;
};
