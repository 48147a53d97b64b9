#pragma once

#include <QIcon>
#include <QIconEngine>

// The app icon as the windows carry it. On X11 every size the icon names is
// decoded and handed to the window manager with each window; window icons
// are drawn small (task lists, window switchers), so the sizes offered stop
// at kLargestSize and the 256 and 512 pixel drawings stay unread. The name
// and every size asked for otherwise are the theme icon's own.
class WindowIconEngine : public QIconEngine {
public:
    static constexpr int kLargestSize = 128;

    explicit WindowIconEngine(QIcon icon);

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override;
    QString key() const override;
    QIconEngine *clone() const override;

private:
    QIcon m_icon;
};
