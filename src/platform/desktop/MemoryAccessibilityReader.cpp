/*
 * Answers accessibility queries from a map of nodes keyed by object path and counts each query in
 * `reads`. Only the focus lookup honours `available`; the per-element queries look at the map
 * alone and ignore the service part of the reference.
 */
#include "MemoryAccessibilityReader.h"

std::optional<AccessibleRef> MemoryAccessibilityReader::focusedElement(qint32 pid) {
    ++reads;
    if (!available || !focused.contains(pid)) {
        return std::nullopt;
    }
    return focused.value(pid);
}

std::optional<TextSelection> MemoryAccessibilityReader::selection(const AccessibleRef &element) {
    ++reads;
    // The contains() test matters: operator[] on this non-const map would insert a default node
    // for an unknown path.
    return nodes.contains(element.path) ? nodes[element.path].selection : std::nullopt;
}

std::optional<AccessibilityReader::Role> MemoryAccessibilityReader::role(const AccessibleRef &element) {
    ++reads;
    // A known node has a role, so nullopt here means the path is unknown.
    return nodes.contains(element.path) ? std::optional(nodes[element.path].role) : std::nullopt;
}

std::optional<QString> MemoryAccessibilityReader::documentUrl(const AccessibleRef &element) {
    ++reads;
    return nodes.contains(element.path) ? nodes[element.path].url : std::nullopt;
}

std::optional<AccessibleRef> MemoryAccessibilityReader::parent(const AccessibleRef &element) {
    ++reads;
    return nodes.contains(element.path) ? nodes[element.path].parent : std::nullopt;
}

std::optional<QRect> MemoryAccessibilityReader::extents(const AccessibleRef &element) {
    ++reads;
    return nodes.contains(element.path) ? nodes[element.path].extents : std::nullopt;
}

AccessibleRef MemoryAccessibilityReader::add(const QString &path, Node node) {
    nodes.insert(path, std::move(node));
    return {QStringLiteral(":1.1"), path};
}
