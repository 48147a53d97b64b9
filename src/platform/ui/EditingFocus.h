#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

class QQuickItem;
class QQuickWindow;

// Whether a text field is being edited, as the page around it sees it: the
// field has the window's focus, or a popup (sheet, alert, menu) opened while
// it had the focus holds it for now. Such a popup only lends the keyboard: when
// it closes and nothing else took the focus, the field gets it back, so the
// user types on where they were and the field never looks left.
//
//   TextArea { EditingFocus.onEditingChanged: page.setTextFocused(EditingFocus.editing) }
class EditingFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(EditingFocus)
    QML_UNCREATABLE("EditingFocus is an attached property")
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)

public:
    explicit EditingFocus(QQuickItem *item);
    static EditingFocus *qmlAttachedProperties(QObject *object);

    bool editing() const;

Q_SIGNALS:
    void editingChanged();

private:
    void watch(QQuickWindow *window);
    void update();
    void giveBack();
    bool focusAtContent() const;

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowFocus;
    bool m_editing = false;
    // A popup opened over the field while it was edited holds the focus.
    bool m_lent = false;
    bool m_givingBack = false;
};
