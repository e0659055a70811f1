// Gzip and text repair of the device HTTP client; python3's gzip module referees the format.
#include "KvTestSupport.h"
#include "httpObj.h"

#include <QProcess>
#include <QTextCodec>
#include <gtest/gtest.h>

namespace {

QByteArray runPython(const QString &script, const QByteArray &input)
{
    QProcess p;
    p.start(kvtest::systemPython(), {QStringLiteral("-c"), script});
    if (!p.waitForStarted(kvtest::deadlineMs(10000)))
        return "python did not start";
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(kvtest::deadlineMs(30000));
    return p.readAllStandardOutput();
}

const QByteArray kSample = [] {
    QByteArray b;
    for (int i = 0; i < 20000; ++i)
        b.append("{\"k\":" + QByteArray::number(i % 97) + "}");
    return b;
}();

TEST(DevHttpCodec, compressed_bytes_are_gzip_that_python_reads_back)
{
    const QByteArray gz = httpObj::GzipCompress(kSample);
    ASSERT_FALSE(gz.isEmpty());
    EXPECT_LT(gz.size(), kSample.size());
    const QByteArray back = runPython(
        QStringLiteral("import sys,gzip; sys.stdout.buffer.write(gzip.decompress(sys.stdin.buffer.read()))"), gz);
    EXPECT_EQ(back, kSample);
}

TEST(DevHttpCodec, python_gzip_is_inflated)
{
    const QByteArray gz =
        runPython(QStringLiteral("import sys,gzip; sys.stdout.buffer.write(gzip.compress(sys.stdin.buffer.read()))"),
                  kSample);
    ASSERT_FALSE(gz.isEmpty());
    EXPECT_EQ(httpObj::GZipUnCompress(gz), kSample);
}

struct InflateCase {
    const char *name;
    QByteArray input;
    QByteArray expect;
};

class DevHttpInflateCases : public ::testing::TestWithParam<InflateCase> {};

TEST_P(DevHttpInflateCases, hands_back_what_cannot_be_inflated)
{
    EXPECT_EQ(httpObj::GZipUnCompress(GetParam().input), GetParam().expect);
}

const QByteArray kGz = httpObj::GzipCompress(kSample);
const QByteArray kRawDeflate = [] {
    QByteArray z = qCompress(QByteArray("hello"));
    return z.mid(4); // zlib wrapper, not gzip
}();

INSTANTIATE_TEST_SUITE_P(
    Inputs, DevHttpInflateCases,
    ::testing::Values(InflateCase{"empty_stays_empty", QByteArray(), QByteArray()},
                      InflateCase{"plain_json_passes", "{\"a\":1}", "{\"a\":1}"},
                      InflateCase{"cut_short_passes_unchanged", kGz.left(kGz.size() / 2), kGz.left(kGz.size() / 2)},
                      InflateCase{"only_the_header", kGz.left(10), kGz.left(10)},
                      InflateCase{"zlib_wrapper_is_not_gzip", kRawDeflate, kRawDeflate},
                      InflateCase{"trailing_bytes_ignored", kGz + "junk", kSample}),
    [](const ::testing::TestParamInfo<InflateCase> &info) { return std::string(info.param.name); });

TEST(DevHttpCodec, empty_input_compresses_to_nothing)
{
    EXPECT_TRUE(httpObj::GzipCompress(QByteArray()).isEmpty());
}

TEST(DevHttpCodec, inflation_stops_at_the_limit)
{
    kvhttp::InflateStatus st;
    const QByteArray bomb = httpObj::GzipCompress(QByteArray(1 << 20, 'z'));
    EXPECT_TRUE(kvhttp::inflateGzip(bomb, 4096, &st).isEmpty());
    EXPECT_EQ(st, kvhttp::InflateStatus::TooLarge);
    EXPECT_EQ(kvhttp::inflateGzip(bomb, 2 << 20, &st).size(), 1 << 20);
    EXPECT_EQ(st, kvhttp::InflateStatus::Done);
}

struct TextCase {
    const char *name;
    QByteArray input;
    QString expect;
};

class DevHttpTextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(DevHttpTextCases, repairs_text_to_utf8)
{
    EXPECT_EQ(QString::fromUtf8(httpObj::GetCorrectUnicode(GetParam().input)), GetParam().expect);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DevHttpTextCases,
    ::testing::Values(
        TextCase{"utf8_kept", QStringLiteral("通道 1").toUtf8(), QStringLiteral("通道 1")},
        TextCase{"gbk_read_as_gbk", QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("前门摄像机")),
                 QStringLiteral("前门摄像机")},
        TextCase{"utf8_cut_at_first_nul", QByteArray("abc\0def", 7), QStringLiteral("abc")},
        TextCase{"ascii_json_kept", QByteArray(R"({"Count":3,"Name":"a\u00e9"})"),
                 QStringLiteral(R"({"Count":3,"Name":"a\u00e9"})")},
        TextCase{"null_gives_empty", QByteArray(), QString()},
        // Past the first 32 bytes, which are checked a word at a time.
        TextCase{"long_utf8_read_whole", QByteArray(40, 'a') + QStringLiteral("é").toUtf8() + QByteArray(40, 'b'),
                 QString(40, QLatin1Char('a')) + QStringLiteral("é") + QString(40, QLatin1Char('b'))},
        TextCase{"long_ascii_cut_at_nul", QByteArray(70, 'a') + QByteArray("\0zz", 3),
                 QString(70, QLatin1Char('a'))}),
    [](const ::testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

} // namespace
