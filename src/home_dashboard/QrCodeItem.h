#pragma once

#include "home_dashboard/QrCode.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// Draws the QR code of `text` as sharp squares filling the item (no
// smoothing at any size or screen scale). Transparent where light.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool hasCode READ hasCode NOTIFY textChanged)
public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool hasCode() const { return !m_code.isEmpty(); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
    QrCode m_code;
};
