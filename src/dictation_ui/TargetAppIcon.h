#pragma once

#include <QQuickPaintedItem>

// An application's icon by its icon theme name or file path, drawn to fit.
class TargetAppIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString iconName READ iconName WRITE setIconName NOTIFY iconNameChanged)

public:
    explicit TargetAppIcon(QQuickItem *parent = nullptr);

    QString iconName() const { return m_iconName; }
    void setIconName(const QString &name);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void iconNameChanged();

private:
    QString m_iconName;
};
