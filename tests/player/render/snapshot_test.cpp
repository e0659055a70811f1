// Snapshot writer: files and callback deliveries decoded back by ffmpeg and
// ffprobe; damaged requests produce nothing.
#include "play/KvPlayTypes.h"
#include "KvTestSupport.h"
#include "play/PictureWriter.h"
#include "render/AppleRender.h"
#include "render/SnapshotWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Width and height differ, so a writer that swaps them fails the ffprobe comparison.
constexpr int kW = 48;
constexpr int kH = 30;

// Tightly packed RGB24 rows, the same layout ffmpeg is asked to give back, so the two buffers can
// be compared directly. Red grows to the right and green downwards, which makes a flipped or
// transposed picture visible.
std::vector<uint8_t> gradient(int w, int h)
{
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *p = rgb.data() + (size_t(y) * w + x) * 3;
            // The last column reaches 255 (47 * 255 / 47) and column 1 gets 5. A picture one pixel
            // wide divides by 1 instead of 0.
            p[0] = uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
            p[1] = uint8_t(y * 255 / (h > 1 ? h - 1 : 1));
            p[2] = uint8_t(128);
        }
    return rgb;
}

// Only the size is filled in and the rest stays zero; the pixels go to SaveImageWithoutLock as a
// separate argument.
__Kv_DEC_FRAME_S__ frameOf(int w, int h)
{
    __Kv_DEC_FRAME_S__ f;
    std::memset(&f, 0, sizeof f);
    f.Width = uint32_t(w);
    f.Height = uint32_t(h);
    return f;
}

// A program that does not start, runs past the deadline or exits with an error gives an empty
// array. Callers then fail on the size or text they expect.
QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(kvtest::deadlineMs(30000)) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// What ffmpeg decodes: raw RGB24 rows.
QByteArray decodeRgb(const QString &path)
{
    return run("ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
}

// The csv writer with p=0 leaves out the section name, so a PNG gives "png,48,30"; trimming
// removes the line end.
QString codecOf(const QString &path)
{
    return QString::fromUtf8(run("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,width,height", "-of",
                                             "csv=p=0", path}))
        .trimmed();
}

class Snapshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Being static, the probe runs once per process and later tests reuse its answer. A skip
        // in SetUp also keeps the test body from running.
        static const bool haveFfprobe = !run("ffprobe", {"-version"}).isEmpty();
        if (!haveFfprobe)
            GTEST_SKIP() << "ffprobe is not installed";
    }
    bool save(const QString &path, int format, const std::vector<uint8_t> &rgb, int w = kW, int h = kH)
    {
        // The request holds only a raw pointer to the path, so the UTF-8 bytes need a named
        // variable that lives until the save returns.
        const QByteArray p = path.toUtf8();
        kvplay::_CAPTURE_CALLBACK_PARAM_ req;
        req.delivery = kvplay::kToFile;
        req.target = const_cast<char *>(p.constData());
        req.format = format;
        return CAppleRender::SaveImageWithoutLock(frameOf(w, h), req, rgb.data());
    }
    QTemporaryDir m_dir;
};

TEST_F(Snapshot, png_file_decodes_back_to_the_same_pixels)
{
    const auto rgb = gradient(kW, kH);
    const QString path = m_dir.filePath("shot.png");
    ASSERT_TRUE(save(path, kvplay::kPng, rgb));
    EXPECT_EQ(codecOf(path), QString("png,%1,%2").arg(kW).arg(kH));
    const QByteArray back = decodeRgb(path);
    // The size has to match before memcmp, which would otherwise read past the end of a short or
    // empty result.
    ASSERT_EQ(back.size(), int(rgb.size()));
    EXPECT_EQ(std::memcmp(back.constData(), rgb.data(), rgb.size()), 0);
}

// A ".jpg" name with code 2 is written as baseline JPEG: JPEG 2000 bytes under
// that name open in no ordinary viewer nor in the client's own file pages.
TEST_F(Snapshot, jpg_name_gives_a_jpeg_file_close_to_the_picture)
{
    const auto rgb = gradient(kW, kH);
    const QString path = m_dir.filePath("shot.jpg");
    ASSERT_TRUE(save(path, kvplay::kJpeg2000, rgb));
    // ffprobe reports a baseline JPEG file under the codec name mjpeg.
    EXPECT_EQ(codecOf(path), QString("mjpeg,%1,%2").arg(kW).arg(kH));
    const QByteArray back = decodeRgb(path);
    ASSERT_EQ(back.size(), int(rgb.size()));
    double err = 0;
    for (size_t i = 0; i < rgb.size(); ++i)
        err += std::abs(int(uint8_t(back[int(i)])) - int(rgb[i]));
    // JPEG is lossy, so the mean difference per sample is bounded instead of comparing bytes: 48 x
    // 30 x 3 = 4320 samples may differ by less than 17280 in total.
    EXPECT_LT(err / double(rgb.size()), 4.0);
}

TEST_F(Snapshot, other_names_with_code_2_give_jpeg_2000)
{
    const auto rgb = gradient(kW, kH);
    // A usual JPEG 2000 extension, an unusual one and no extension at all must lead to the same
    // codec.
    for (const char *name : {"shot.jp2", "shot.jpeg2000", "shot"}) {
        const QString path = m_dir.filePath(name);
        ASSERT_TRUE(save(path, kvplay::kJpeg2000, rgb)) << name;
        EXPECT_EQ(codecOf(path), QString("jpeg2000,%1,%2").arg(kW).arg(kH)) << name;
        const QByteArray back = decodeRgb(path);
        ASSERT_EQ(back.size(), int(rgb.size())) << name;
        EXPECT_EQ(std::memcmp(back.constData(), rgb.data(), rgb.size()), 0) << name;  // lossless
    }
}

TEST_F(Snapshot, existing_file_is_replaced)
{
    const QString path = m_dir.filePath("old.png");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100000, 'x'));
    // Closing flushes the old bytes first; left buffered, they could land on top of the new
    // picture.
    f.close();
    ASSERT_TRUE(save(path, kvplay::kPng, gradient(kW, kH)));
    EXPECT_EQ(codecOf(path), QString("png,%1,%2").arg(kW).arg(kH));
}

TEST_F(Snapshot, one_pixel_picture_is_valid)
{
    // Three different values make a swapped channel show even in a single pixel.
    const std::vector<uint8_t> rgb = {10, 200, 30};
    const QString path = m_dir.filePath("one.png");
    ASSERT_TRUE(save(path, kvplay::kPng, rgb, 1, 1));
    EXPECT_EQ(decodeRgb(path), QByteArray(reinterpret_cast<const char *>(rgb.data()), 3));
}

TEST_F(Snapshot, unwritable_path_reports_failure_and_leaves_nothing)
{
    // Neither folder exists, and the save is expected to fail, not to create them.
    const QString path = m_dir.filePath("missing/folder/shot.png");
    EXPECT_FALSE(save(path, kvplay::kPng, gradient(kW, kH)));
    EXPECT_FALSE(QFile::exists(path));
}

// What a callback received. third is its third argument, whose meaning depends on the delivery:
// the format code for kToBuffer, the time for kToCallback.
struct Delivered {
    std::vector<uint8_t> bytes;
    uint64_t third = 0;
    void *user = nullptr;
    int calls = 0;
};

TEST_F(Snapshot, callbacks_get_png_bytes_whatever_the_format)
{
    const auto rgb = gradient(kW, kH);
    static Delivered got;
    for (int delivery : {kvplay::kToBuffer, kvplay::kToCallback}) {
        // Cleared for each delivery, so the count of one call below belongs to this round alone.
        got = Delivered{};
        kvplay::_CAPTURE_CALLBACK_PARAM_ req;
        req.delivery = delivery;
        req.format = kvplay::kJpeg2000;
        // Too large for 32 bits, so a time cut short on its way to the callback would not compare
        // equal.
        req.time = 0x1122334455667788ull;
        req.user = &got;
        // The two deliveries call functions with different parameters, so the target must match
        // the delivery. The unary plus turns a lambda without captures into a plain function
        // pointer, which can then be stored as void*; state travels through user.
        if (delivery == kvplay::kToBuffer)
            req.target = reinterpret_cast<void *>(+[](unsigned char *d, unsigned int n, int format, void *user) {
                auto *g = static_cast<Delivered *>(user);
                // The bytes are copied inside the callback, so the test does not depend on the
                // buffer after it returns.
                g->bytes.assign(d, d + n);
                g->third = uint64_t(format);
                g->user = user;
                ++g->calls;
            });
        else
            req.target = reinterpret_cast<void *>(+[](void *d, int n, uint64_t time, void *user) {
                auto *g = static_cast<Delivered *>(user);
                g->bytes.assign(static_cast<uint8_t *>(d), static_cast<uint8_t *>(d) + n);
                g->third = time;
                g->user = user;
                ++g->calls;
            });
        ASSERT_TRUE(CAppleRender::SaveImageWithoutLock(frameOf(kW, kH), req, rgb.data()));
        // Checked straight after the call returns, so the delivery has to be finished by then.
        ASSERT_EQ(got.calls, 1);
        EXPECT_EQ(got.user, &got);
        // The buffer callback is told the requested code, kJpeg2000, although the bytes it gets
        // are PNG.
        EXPECT_EQ(got.third, delivery == kvplay::kToBuffer ? uint64_t(kvplay::kJpeg2000) : req.time);
        ASSERT_GT(got.bytes.size(), 8u);
        EXPECT_EQ(std::memcmp(got.bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);
        QFile f(m_dir.filePath(QString("cb%1.png").arg(delivery)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(got.bytes.data()), qint64(got.bytes.size()));
        f.close();
        const QByteArray back = decodeRgb(f.fileName());
        ASSERT_EQ(back.size(), int(rgb.size()));
        EXPECT_EQ(std::memcmp(back.constData(), rgb.data(), rgb.size()), 0);
    }
}

TEST_F(Snapshot, unknown_delivery_produces_nothing)
{
    const auto rgb = gradient(kW, kH);
    // A static can be used without a capture, which keeps the lambda below convertible to a
    // function pointer.
    static int calls = 0;
    kvplay::_CAPTURE_CALLBACK_PARAM_ req;
    // Zero is neither a file nor a callback delivery. The target is still a working function, so a
    // wrong dispatch would raise the count.
    req.delivery = 0;
    req.target = reinterpret_cast<void *>(+[](void *, int, uint64_t, void *) { ++calls; });
    EXPECT_FALSE(CAppleRender::SaveImageWithoutLock(frameOf(kW, kH), req, rgb.data()));
    EXPECT_EQ(calls, 0);
}

// With code 2 the extension decides, in either letter case. Only the file name counts: "/a.jpg/b"
// has its dot in the folder, so it stays JPEG 2000.
TEST(SnapshotFile, extension_picks_the_format)
{
    using kv_render::SnapshotFile;
    EXPECT_EQ(kv_render::snapshotFileFor("/a/b.png", kvplay::kPng), SnapshotFile::Png);
    EXPECT_EQ(kv_render::snapshotFileFor("/a/b.JPG", kvplay::kJpeg2000), SnapshotFile::Jpeg);
    EXPECT_EQ(kv_render::snapshotFileFor("/a/b.jpeg", kvplay::kJpeg2000), SnapshotFile::Jpeg);
    EXPECT_EQ(kv_render::snapshotFileFor("/a.jpg/b", kvplay::kJpeg2000), SnapshotFile::Jpeg2000);
    EXPECT_EQ(kv_render::snapshotFileFor("/a/b.j2k", kvplay::kJpeg2000), SnapshotFile::Jpeg2000);
}

} // namespace
