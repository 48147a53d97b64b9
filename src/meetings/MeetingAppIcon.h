#pragma once

#include <QQuickPaintedItem>

// An application icon by the icon theme's name or a file path, drawn to fit
// the item. Nothing is cached: the theme is asked on every paint.
class MeetingAppIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppIconImage)
    Q_PROPERTY(QString iconName READ iconName WRITE setIconName NOTIFY iconNameChanged)

public:
    explicit MeetingAppIcon(QQuickItem *parent = nullptr);

    QString iconName() const { return m_iconName; }
    void setIconName(const QString &name);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void iconNameChanged();

private:
    QString m_iconName;
};
