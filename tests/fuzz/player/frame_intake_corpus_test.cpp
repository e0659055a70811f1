// Replays every saved frame-intake fuzz input (seeds and found cases).
#include "frame_intake_fuzz_entry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>

TEST(FrameIntakeCorpus, every_saved_input_is_taken_without_fault)
{
    const char *src = std::getenv("KV_TEST_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    QDir dir(QString::fromLocal8Bit(src) + QStringLiteral("/fuzz/player/corpus/frame_intake"));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << "corpus missing";
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(kvfuzz_frame_intake(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())),
                  0);
    }
}
