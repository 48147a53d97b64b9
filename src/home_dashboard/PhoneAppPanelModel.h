#pragma once

#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The companion phone app panel (in the button's popover and in the sheet of
// the menu command): the store link for the QR code, opening it, and copying
// it with the button reading "Copied" afterwards. A new panel starts with
// "Copy link". Main thread.
class PhoneAppPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storeLink READ storeLink CONSTANT)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(QString copyText READ copyText NOTIFY copiedChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    explicit PhoneAppPanelModel(QObject *parent = nullptr);

    // The absolute text of the store link.
    QString storeLink() const;
    bool copied() const { return m_copied; }
    QString copyText() const;
    QVariantMap texts() const;

    Q_INVOKABLE void openAppStore();
    Q_INVOKABLE void copyLink();

Q_SIGNALS:
    void copiedChanged();

private:
    QUrl m_storeUrl;
    bool m_copied = false;
};
