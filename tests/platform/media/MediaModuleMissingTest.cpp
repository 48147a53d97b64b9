/*
 * Runs the media entry points where the audio components cannot be loaded and expects the same
 * AudioError from each, while measuring an import still gives an answer. The first test has
 * MediaModule::functions() at both ends of its list, so a first failure must not change what a
 * later call does.
 */
#include "home/AudioImportLimits.h"
#include "platform/audio/AudioError.h"
#include "platform/media/MediaModule.h"

#include "RunSync.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every entry point fails with the same error, and keeps failing the same way.
TEST(MediaModuleMissing, EveryUseFailsWithTheAudioComponentsError) {
    const QList<std::function<void()>> uses{
        [] { MediaModule::functions(); },
        [] { MediaModule::openAacWriter(QStringLiteral("/tmp/never.m4a"), 48000, 128000); },
        [] { MediaModule::makeConverter(CaptureFormat{}, 48000); },
        [] { MediaModule::playingTime(QStringLiteral("/tmp/never.m4a")); },
        [] { MediaModule::functions(); },
    };
    for (qsizetype i = 0; i < uses.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            uses[i]();
            // Reached only when the call came back without throwing. An exception of another type
            // is not caught here and fails the test.
            ADD_FAILURE() << "no error";
        } catch (const AudioError &error) {
            EXPECT_EQ(error.code(), AudioError::Code::fileOpen);
            EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("The audio components can’t be loaded."));
        }
    }
    EXPECT_FALSE(MediaModule::isLoaded());
}

// An import is still measured: its size is known, its length is not.
TEST(MediaModuleMissing, AnImportedFileKeepsItsSizeWithoutALength) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("talk.m4a"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Filler is enough, because only the byte count is expected back. The close that follows
    // flushes it before load() looks at the file.
    file.write(QByteArray(4096, 'x'));
    file.close();
    const AudioImportLimits::Details details = runSync(AudioImportLimits::Details::load(path));
    EXPECT_EQ(details.bytes, 4096);
    EXPECT_EQ(details.seconds, std::nullopt);
}

} // namespace
