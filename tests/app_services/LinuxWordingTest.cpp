// The English texts the app shows are written for a Linux desktop: no text
// names the places, devices or keys of another platform. Reads every lookup
// with an English default in the sources and the English string table.

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Words of the other platform, and what a Linux user would read instead.
struct Foreign {
    const char *pattern;
    const char *why;
};
const Foreign kForeign[] = {
    {R"(\bMacs?\b)", "the computer is not a Mac"},
    {R"(\bmacOS\b)", "the system is Linux"},
    {R"(\bApple\b)", "the user's devices are not all Apple's"},
    {R"(\biCloud\b)", "no iCloud on Linux"},
    {R"(\biPhone\b|\biPad\b)", "name the kind of device"},
    {R"(\bFinder\b)", "the file manager"},
    {R"(\bSystem (Settings|Preferences)\b)", "the desktop's settings"},
    {R"(\bDock\b)", "the panel or dash"},
    {R"(\b[Mm]enu bar\b)", "the status area or the app's menu"},
    {R"(\bCommand\b|⌘|⌥)", "Ctrl and Alt"},
    {R"(\bAccessibility settings\b)", "auto-paste does not depend on an accessibility grant here"},
};

struct Text {
    QString where;
    QString key;
    QString english;
};

// A key literal, then the English default: one or more string literals,
// each possibly wrapped in QStringLiteral(…), concatenated.
const QRegularExpression kLookup(
    QStringLiteral(R"re("([a-z][A-Za-z0-9_]*(?:\.[A-Za-z0-9_]+)+)"\)?\s*,\s*((?:(?:QStringLiteral\()?"(?:[^"\\\n]|\\.)*"\)?\s*)+))re"));
const QRegularExpression kLiteral(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));

QList<Text> sourceTexts() {
    QList<Text> texts;
    QDirIterator files(QStringLiteral(CORVANE_SOURCE_DIR "/src"), {"*.cpp", "*.h", "*.qml"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString source = QString::fromUtf8(file.readAll());
        for (auto lookup = kLookup.globalMatch(source); lookup.hasNext();) {
            const QRegularExpressionMatch match = lookup.next();
            QString english;
            for (auto piece = kLiteral.globalMatch(match.captured(2)); piece.hasNext();) {
                english += piece.next().captured(1);
            }
            const int line = int(source.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
            texts.append({QStringLiteral("%1:%2").arg(path.mid(int(sizeof(CORVANE_SOURCE_DIR)))).arg(line),
                          match.captured(1), english});
        }
    }
    return texts;
}

QList<Text> tableTexts() {
    QFile file(QStringLiteral(CORVANE_SOURCE_DIR "/src/app/services/l10n/en.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    QList<Text> texts;
    for (auto entry = table.begin(); entry != table.end(); ++entry) {
        texts.append({QStringLiteral("en.json"), entry.key(), entry.value().toString()});
    }
    return texts;
}

TEST(LinuxWording, NoEnglishTextNamesAnotherPlatform) {
    const QList<Text> texts = sourceTexts() + tableTexts();
    // The reader finds the lookups it is meant to (a broken pattern would pass everything).
    const auto found = [&texts](const char *key) {
        return std::any_of(texts.begin(), texts.end(),
                           [key](const Text &text) { return text.key == QLatin1String(key); });
    };
    ASSERT_TRUE(found("mac.auth.brand.subtitle"));
    ASSERT_TRUE(found("mac.home.error.offline"));
    ASSERT_GT(texts.size(), 300);

    for (const Foreign &foreign : kForeign) {
        const QRegularExpression word(QString::fromUtf8(foreign.pattern));
        for (const Text &text : texts) {
            EXPECT_FALSE(word.match(text.english).hasMatch())
                << text.where.toStdString() << " " << text.key.toStdString() << ": \""
                << text.english.toStdString() << "\" (" << foreign.why << ")";
        }
    }
}

} // namespace
