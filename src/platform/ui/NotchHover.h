#pragma once

#include <QObject>
#include <QQmlEngine>
#include <optional>

class QQuickItem;

// Whether the pointer is over the notch overlay, handed down the item tree:
// the notch overlay sets `NotchHover.hovering` on its content and any item
// inside reads it. Reads false where no ancestor has set it.
class NotchHover : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(NotchHover)
    QML_UNCREATABLE("NotchHover is an attached property")
    Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY hoveringChanged)

public:
    explicit NotchHover(QObject *parent = nullptr);
    static NotchHover *qmlAttachedProperties(QObject *object);

    bool hovering() const;
    void setHovering(bool hovering);

Q_SIGNALS:
    void hoveringChanged();

private:
    static void notifyInheritors(QQuickItem *item);

    std::optional<bool> m_own;
};
