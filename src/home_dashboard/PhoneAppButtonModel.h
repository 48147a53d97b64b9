#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class Defaults;

// The companion phone app's button: whether the user hid it for good
// ("mac.home.iphoneButtonHidden" in the defaults) and whether its popover
// shows. Main thread.
class PhoneAppButtonModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hidden READ hidden NOTIFY changed)
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString help READ help CONSTANT)
public:
    static inline const QString hiddenKey = QStringLiteral("mac.home.iphoneButtonHidden");

    explicit PhoneAppButtonModel(QObject *parent = nullptr);
    PhoneAppButtonModel(Defaults &defaults, QObject *parent = nullptr);

    bool hidden() const;
    bool showing() const { return m_showing; }
    void setShowing(bool showing);
    QString title() const;
    QString help() const;

    Q_INVOKABLE void toggle();
    // The popover's "Hide button": the popover closes, then the button goes for good.
    Q_INVOKABLE void hide();

Q_SIGNALS:
    void changed();

private:
    Defaults &m_defaults;
    bool m_showing = false;
};
