// The companion app's QR code reads back as its store link.

#include "home_dashboard/QrCode.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Makes a full round trip: the link is encoded, drawn, saved as a PNG and read by the external
// zbarimg tool. Without that tool the test is skipped, not failed.
TEST(QrCode, DecodesBackToTheLink) {
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty()) {
        GTEST_SKIP() << "zbarimg (Debian zbar-tools) is not installed";
    }
    QTemporaryDir dir;
    for (const QString &link : {QStringLiteral("https://apps.apple.com/app/corvane/id6450000000"),
                                QStringLiteral("https://example.test/app?id=42&lang=de#top"),
                                QStringLiteral("https://example.test/z%C3%BCrich")}) {
        SCOPED_TRACE(link.toStdString());
        const QrCode code = QrCode::encode(link);
        ASSERT_FALSE(code.isEmpty());
        const QImage image = makeQRCodeImage(link);
        // Eight pixels a module, nothing smoothed.
        ASSERT_EQ(image.width(), code.size() * 8);
        // With eight pixels a module, pixel (3, 3) lies in module (0, 0), the dark outer corner of
        // the finder pattern.
        EXPECT_EQ(image.pixel(3, 3), qRgb(0, 0, 0)); // inside the top-left finder pattern
        // A quiet zone of four modules around it, as readers expect.
        QImage framed(image.width() + 64, image.height() + 64, QImage::Format_RGB32);
        // The 64 extra pixels are 32 on each side, which is four modules of eight pixels.
        framed.fill(Qt::white);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                framed.setPixel(x + 32, y + 32, image.pixel(x, y));
            }
        }
        const QString path = dir.filePath(QStringLiteral("code.png"));
        ASSERT_TRUE(framed.save(path));
        QProcess reader;
        // --raw prints the decoded data without the symbology name in front, so the output can be
        // compared with the link directly.
        reader.start(zbarimg, {QStringLiteral("--quiet"), QStringLiteral("--raw"), path});
        ASSERT_TRUE(reader.waitForFinished(60'000));
        // trimmed() drops the line break that the reader prints after the data.
        EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), link);
    }
    // An empty link has no code: encode gives an empty one and the image is null.
    EXPECT_TRUE(QrCode::encode(QString()).isEmpty());
    EXPECT_TRUE(makeQRCodeImage(QString()).isNull());
}

} // namespace
