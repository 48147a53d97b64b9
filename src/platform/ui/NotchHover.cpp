/*
 * Gives an item a hover flag that its descendants inherit until one sets its own. Reads walk up
 * the item tree to the nearest set value; writes walk down it to signal the items that inherit.
 */
#include "NotchHover.h"

#include <QQuickItem>

NotchHover::NotchHover(QObject *parent) : QObject(parent) {}

NotchHover *NotchHover::qmlAttachedProperties(QObject *object) {
    return new NotchHover(object);
}

bool NotchHover::hovering() const {
    if (m_own) {
        return *m_own;
    }
    auto *item = qobject_cast<QQuickItem *>(parent());
    for (QQuickItem *up = item ? item->parentItem() : nullptr; up; up = up->parentItem()) {
        auto *set = qobject_cast<NotchHover *>(qmlAttachedPropertiesObject<NotchHover>(up, false));
        if (set && set->m_own) {
            return *set->m_own;
        }
    }
    return false;
}

void NotchHover::setHovering(bool hovering) {
    // While m_own is empty even false differs from it, so a first setHovering(false) is stored and
    // cuts the item off from its ancestors' value.
    if (m_own == hovering) {
        return;
    }
    m_own = hovering;
    Q_EMIT hoveringChanged();
    notifyInheritors(qobject_cast<QQuickItem *>(parent()));
}

void NotchHover::notifyInheritors(QQuickItem *item) {
    if (!item) {
        return;
    }
    for (QQuickItem *child : item->childItems()) {
        auto *attached = qobject_cast<NotchHover *>(qmlAttachedPropertiesObject<NotchHover>(child, false));
        if (attached && attached->m_own) {
            continue; // it and its subtree follow their own value
        }
        if (attached) {
            Q_EMIT attached->hoveringChanged();
        }
        // Goes on below children without an attached object too, as deeper items may still
        // inherit.
        notifyInheritors(child);
    }
}
