/*
 * Turns text into a grid of dark and light modules with libqrencode, then into an image if asked.
 * Empty text or a failed encoding gives an empty grid, which in turn gives a null image.
 */
#include "home_dashboard/QrCode.h"

#include <qrencode.h>

#include <memory>

QrCode QrCode::encode(const QString &text) {
    QrCode code;
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) {
        return code;
    }
    // Version 0 lets the library choose the smallest size that fits. The result belongs to the
    // caller, and the deleter frees it on every return path.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> made(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!made || made->width <= 0) {
        return code;
    }
    code.m_size = made->width;
    // Stored row by row, the layout dark() indexes: the smallest code, 21 modules wide, takes 441
    // entries.
    code.m_modules.reserve(qsizetype(made->width) * made->width);
    for (int i = 0; i < made->width * made->width; ++i) {
        // Bit 0 of each byte is the module's colour.
        code.m_modules.append((made->data[i] & 1) != 0);
    }
    return code;
}

QImage QrCode::image(int scale) const {
    if (isEmpty() || scale <= 0) {
        return {};
    }
    QImage out(m_size * scale, m_size * scale, QImage::Format_RGB32);
    out.fill(Qt::white);
    for (int y = 0; y < m_size; ++y) {
        for (int x = 0; x < m_size; ++x) {
            if (!dark(x, y)) {
                continue;
            }
            // Each dark module becomes a square of scale by scale pixels: at scale 8, column 2
            // fills pixels 16 to 23 of eight lines.
            for (int dy = 0; dy < scale; ++dy) {
                auto *line = reinterpret_cast<QRgb *>(out.scanLine(y * scale + dy));
                std::fill(line + x * scale, line + (x + 1) * scale, qRgb(0, 0, 0));
            }
        }
    }
    return out;
}

QImage makeQRCodeImage(const QString &text) {
    return QrCode::encode(text).image(8);
}
