#pragma once
// Replays every saved fuzz input of one corpus folder (seeds and found cases)
// through a fuzz entry point; each must be taken without fault (entry returns 0).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

namespace kvtest {

using FuzzEntry = int (*)(const std::uint8_t *data, std::size_t size);

// corpusDir is relative to the tests' source folder (KV_TEST_SOURCE_DIR).
// Stops the calling test on a missing corpus or an unreadable file; an entry
// that throws (a broken property of the parser's result) fails its file.
inline void replayCorpus(const char *corpusDir, FuzzEntry entry)
{
    const char *src = std::getenv("KV_TEST_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    QDir dir(QString::fromLocal8Bit(src) + QLatin1Char('/') + QString::fromLatin1(corpusDir));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << "corpus missing";
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        SCOPED_TRACE(name.toStdString());
        try {
            EXPECT_EQ(entry(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                            static_cast<std::size_t>(bytes.size())),
                      0);
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// A corpus folder and its entry, for replays run as parameterised tests that
// are named after the folder's last part.
struct Corpus {
    const char *folder;
    FuzzEntry entry;
};

inline void replayCorpus(const Corpus &corpus)
{
    replayCorpus(corpus.folder, corpus.entry);
}

inline std::string corpusTestName(const ::testing::TestParamInfo<Corpus> &info)
{
    const std::string folder = info.param.folder;
    return folder.substr(folder.find_last_of('/') + 1);
}

} // namespace kvtest

// A parameterised test `Suite` that replays each of the kvtest::Corpus values given.
#define KV_CORPUS_REPLAY_TEST(Suite, ...)                                                                        \
    class Suite : public ::testing::TestWithParam<kvtest::Corpus> {};                                           \
    TEST_P(Suite, every_saved_input_is_taken_without_fault) { kvtest::replayCorpus(GetParam()); }               \
    INSTANTIATE_TEST_SUITE_P(Corpora, Suite, ::testing::Values(__VA_ARGS__), kvtest::corpusTestName)
