#pragma once

#include <QImage>
#include <QList>
#include <QString>

// A QR code (error correction level M) of a text, from libqrencode.
class QrCode {
public:
    // The modules of `text`; empty (size 0) when no code can be made.
    static QrCode encode(const QString &text);

    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    bool dark(int x, int y) const { return m_modules.at(y * m_size + x); }

    // One pixel a module times `scale`, black on white, without a quiet zone.
    QImage image(int scale = 8) const;

private:
    int m_size = 0;
    QList<bool> m_modules;
};

// The companion app's store page as a QR image 8 pixels a module; a null
// image when no code can be made.
QImage makeQRCodeImage(const QString &text);
