#include "platform/documents/DocumentModule.h"

#include <QApplication>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Whether a library whose file name starts with `name` is mapped into this process.
bool mapped(const QByteArray &name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read /proc/self/maps";
        return false;
    }
    return maps.readAll().contains("/" + name);
}

// An A4 PDF of `pages` pages, each with a black block at its top left.
QString writePdf(const QString &path, int pages) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            writer.newPage();
        }
        painter.fillRect(QRect(0, 0, 200, 200), Qt::black);
    }
    return path;
}

// The module opens at the first PDF, not before; its pages read and draw.
TEST(DocumentModule, OpensAtTheFirstPdfAndReadsItsPages) {
    EXPECT_FALSE(DocumentModule::isLoaded());
    EXPECT_FALSE(mapped("libQt6Pdf.so"));

    QTemporaryDir dir;
    const auto pages = DocumentModule::openPdf(writePdf(dir.filePath(QStringLiteral("slides.pdf")), 2));
    EXPECT_TRUE(DocumentModule::isLoaded());
    EXPECT_TRUE(mapped("libQt6Pdf.so"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->pageCount(), 2);
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    EXPECT_NEAR(pages->pageSize(1).width(), a4.width(), 1);
    EXPECT_NEAR(pages->pageSize(1).height(), a4.height(), 1);
    EXPECT_TRUE(pages->pageSize(2).isEmpty());

    const QImage image = pages->render(0, QSize(119, 168));
    ASSERT_EQ(image.size(), QSize(119, 168));
    EXPECT_EQ(image.pixel(10, 10), qRgba(0, 0, 0, 255)) << "the block";
    EXPECT_NE(image.pixel(100, 150), image.pixel(10, 10)) << "the paper";
    EXPECT_TRUE(pages->render(2, QSize(119, 168)).isNull());

    // Anything but a PDF opens as nothing.
    QFile text(dir.filePath(QStringLiteral("notes.pdf")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just words");
    text.close();
    EXPECT_EQ(DocumentModule::openPdf(text.fileName()), nullptr);
}

// Printing: the dialog opens for the job; confirming prints through the
// dialog's printer, and nothing is printed once the asking object is gone.
TEST(DocumentModule, PrintsTextWhenTheDialogIsConfirmed) {
    const auto printer = DocumentModule::makeTextPrinter();
    ASSERT_NE(printer, nullptr);
    QTemporaryDir dir;
    const auto openDialog = [] {
        QPrintDialog *found = nullptr;
        // Null when the dialog does not show in time.
        (void)QTest::qWaitFor([&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == QStringLiteral("printDialog") && widget->isVisible()) {
                    found = qobject_cast<QPrintDialog *>(widget);
                }
            }
            return found != nullptr;
        });
        return found;
    };
    // As the dialog's own buttons would, without its widgets overriding the file.
    const auto confirm = [&](QPrintDialog *dialog, const QString &file) {
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(file);
        Q_EMIT dialog->accepted();
        dialog->close();
    };

    const QString text = QStringLiteral("Weekly sync\n\nAgenda and decisions.");
    auto context = std::make_unique<QObject>();
    printer->ask(QStringLiteral("Weekly sync"), context.get(),
                 [&] { printer->print(QStringLiteral("Weekly sync"), text); });
    QPrintDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->printer()->docName(), QStringLiteral("Weekly sync"));
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    confirm(dialog, printed);
    ASSERT_TRUE(QFile::exists(printed));
    const auto pages = DocumentModule::openPdf(printed);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->pageCount(), 1);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!pdftotext.isEmpty()) {
        QProcess run;
        run.start(pdftotext, {printed, QStringLiteral("-")});
        ASSERT_TRUE(run.waitForFinished(60000));
        EXPECT_TRUE(
            QString::fromUtf8(run.readAllStandardOutput()).contains(QStringLiteral("Agenda and decisions.")));
    }

    printer->ask(QStringLiteral("Gone"), context.get(),
                 [&] { printer->print(QStringLiteral("Gone"), text); });
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    context.reset();
    const QString notPrinted = dir.filePath(QStringLiteral("gone.pdf"));
    confirm(dialog, notPrinted);
    EXPECT_FALSE(QFile::exists(notPrinted));
}

} // namespace
