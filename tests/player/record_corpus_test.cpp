// Replays every saved fuzz input of the record-file readers (seeds and found cases).
#include "record_fuzz_entry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {
struct Corpus {
    const char *folder;
    int (*entry)(const uint8_t *, size_t);
};
class RecordCorpus : public ::testing::TestWithParam<Corpus> {};
} // namespace

TEST_P(RecordCorpus, every_saved_input_is_read_without_fault)
{
    const char *src = std::getenv("KV_TEST_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    QDir dir(QString::fromLocal8Bit(src) + QStringLiteral("/fuzz/player/corpus/") + QString::fromLatin1(GetParam().folder));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << "corpus missing";
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(GetParam().entry(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, RecordCorpus,
                         ::testing::Values(Corpus{"private", kvfuzz_private_record}, Corpus{"avi", kvfuzz_avi_record},
                                           Corpus{"mp4", kvfuzz_mp4_record}),
                         [](const auto &info) { return std::string(info.param.folder); });
