// Snapshots: image formats chosen by extension, BMP layout, PNG and JPEG 2000
// checked by ffmpeg as referee, buffer captures and captures of a playing stream.
#include "PlayTestUtil.h"

#include "KvPlayer.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "KvVideoSink.h"
#include "play/NetStreamPlay.h"
#include "play/PictureWriter.h"
#include "render/SafariRender.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace {

std::vector<uint8_t> readAll(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A 6 x 4 picture (width not a multiple of 4) with colour in every plane.
struct CapturedPicture {
    __Kv_PICTURE_S__ *p;
    CapturedPicture(uint32_t w = 6, uint32_t h = 4) : p(kvplay::allocPicture(w, h))
    {
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                p->dec.PlaneY[y * p->dec.StrideY + x] = uint8_t(30 + 30 * x + 10 * y);
        for (uint32_t y = 0; y < h / 2; ++y)
            for (uint32_t x = 0; x < w / 2; ++x) {
                p->dec.PlaneU[y * p->dec.StrideUV + x] = uint8_t(60 + 40 * x);
                p->dec.PlaneV[y * p->dec.StrideUV + x] = uint8_t(200 - 50 * y);
            }
    }
    ~CapturedPicture() { kvplay::freePicture(p); }
};

bool save(const __Kv_DEC_FRAME_S__ &dec, const std::string &path)
{
    kvplay::_CAPTURE_CALLBACK_PARAM_ req;
    req.delivery = kvplay::kToFile;
    req.target = const_cast<char *>(path.c_str());
    return kvplay::SaveImageWithoutLock(dec, req);
}

std::string probeCodec(const std::string &path)
{
    std::string out = rectest::run("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + path + "'");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// ffmpeg's decode of an image file as packed R, G, B.
std::vector<uint8_t> refereeRgb(const std::string &path)
{
    const std::string raw = path + ".rgb";
    rectest::run("ffmpeg -v error -y -i '" + path + "' -f rawvideo -pix_fmt rgb24 '" + raw + "'");
    return readAll(raw);
}

class Capture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string file(const char *name) { return QDir(dir.path()).filePath(name).toStdString(); }
    // The picture's colours as packed R, G, B, read back from a BMP snapshot
    // (stored B, G, R): the reference for the encoded formats. Run under
    // ASSERT_NO_FATAL_FAILURE.
    void bmpReference(CapturedPicture &pic, std::vector<uint8_t> &rgb)
    {
        ASSERT_TRUE(save(pic.p->dec, file("ref.bmp")));
        const std::vector<uint8_t> bmp = readAll(file("ref.bmp"));
        ASSERT_EQ(bmp.size(), 6u * 4 * 3 + 54);
        rgb.assign(bmp.begin() + 54, bmp.end());
        for (size_t i = 0; i < rgb.size(); i += 3)
            std::swap(rgb[i], rgb[i + 2]);
    }
};

TEST_F(Capture, format_follows_exact_extension)
{
    CapturedPicture pic;
    std::vector<uint8_t> rgb;
    ASSERT_NO_FATAL_FAILURE(bmpReference(pic, rgb));
    struct Case {
        const char *name;
        const char *codec;
        int tolerance; // largest difference of a colour byte from the BMP
    };
    // Names ending in .jpg or .jpeg, in any case, hold baseline JPEG, which
    // loses a little; every other JPEG-family name holds lossless JPEG 2000.
    const Case cases[] = {{"a.png", "png", 0},       {"a.jpg", "mjpeg", 48},     {"a.jpeg", "mjpeg", 48},
                          {"a.JPG", "mjpeg", 48},    {"a.j2k", "jpeg2000", 0},   {"a.BMP", "jpeg2000", 0},
                          {"a.bmp", "bmp", 0},       {"a.x.png", "png", 0}};
    for (const Case &c : cases) {
        ASSERT_TRUE(save(pic.p->dec, file(c.name))) << c.name;
        EXPECT_EQ(probeCodec(file(c.name)), c.codec) << c.name;
        const std::vector<uint8_t> back = refereeRgb(file(c.name));
        ASSERT_EQ(back.size(), rgb.size()) << c.name;
        int worst = 0;
        for (size_t i = 0; i < rgb.size(); ++i)
            worst = std::max(worst, std::abs(int(back[i]) - int(rgb[i])));
        EXPECT_LE(worst, c.tolerance) << c.name;
    }
    // A JPEG file starts with the start-of-image marker, a JP2 one with its box.
    const std::vector<uint8_t> jpeg = readAll(file("a.jpg"));
    ASSERT_GE(jpeg.size(), 3u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(jpeg[2], 0xFF);
}

// The player has no encoder of its own: a PNG or JPEG-family snapshot is,
// byte for byte, what the renderers' image writer makes of the same colours.
TEST_F(Capture, encoded_snapshots_are_the_renderers_writer_output)
{
    CapturedPicture pic;
    std::vector<uint8_t> rgb;
    ASSERT_NO_FATAL_FAILURE(bmpReference(pic, rgb));
    struct Case {
        const char *name;
        int format;
    };
    for (const Case c : {Case{"a.png", kvplay::kPng}, Case{"a.j2k", kvplay::kJpeg2000}, Case{"a.jpg", kvplay::kJpeg2000}}) {
        ASSERT_TRUE(save(pic.p->dec, file(c.name))) << c.name;
        const std::string writer = file((std::string("writer-") + c.name).c_str());
        kvplay::_CAPTURE_CALLBACK_PARAM_ req;
        req.delivery = kvplay::kToFile;
        req.target = const_cast<char *>(writer.c_str());
        req.format = c.format;
        ASSERT_TRUE(CSafariRender::SaveImageWithoutLock(pic.p->dec, req, rgb.data())) << c.name;
        EXPECT_EQ(readAll(file(c.name)), readAll(writer)) << c.name;
    }
}

TEST_F(Capture, bmp_is_top_down_without_row_padding)
{
    CapturedPicture pic(6, 4);
    ASSERT_TRUE(save(pic.p->dec, file("p.bmp")));
    const std::vector<uint8_t> b = readAll(file("p.bmp"));
    ASSERT_EQ(b.size(), 54u + 72);
    int32_t height;
    uint32_t size, imageSize;
    std::memcpy(&size, &b[2], 4);
    std::memcpy(&height, &b[22], 4);
    std::memcpy(&imageSize, &b[34], 4);
    EXPECT_EQ(size, 126u);
    EXPECT_EQ(height, -4);
    EXPECT_EQ(imageSize, 72u);
    // The first stored row is the top row: the darkest luma.
    EXPECT_LT(int(b[54 + 1]), int(b[54 + 3 * 6 * 3 + 1]));
}

TEST_F(Capture, raw_formats_have_exact_sizes)
{
    CapturedPicture pic(16, 8);
    ASSERT_TRUE(save(pic.p->dec, file("p.yuv420")));
    EXPECT_EQ(readAll(file("p.yuv420")).size(), size_t(pic.p->dec.StrideY) * 8 * 3 / 2);
    ASSERT_TRUE(save(pic.p->dec, file("p.rgb24")));
    EXPECT_EQ(readAll(file("p.rgb24")).size(), 16u * 8 * 3);
}

TEST_F(Capture, refuses_paths_it_cannot_use)
{
    CapturedPicture pic;
    EXPECT_FALSE(save(pic.p->dec, file("noextension")));
    // A dot in a folder's name is no extension of the file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.d")));
    EXPECT_FALSE(save(pic.p->dec, file("folder.d/noextension")));
    EXPECT_FALSE(save(pic.p->dec, file("missing/dir/a.png")));
    EXPECT_FALSE(save(pic.p->dec, file("missing/dir/a.bmp")));
    __Kv_DEC_FRAME_S__ empty{};
    EXPECT_FALSE(save(empty, file("e.png")));
}

struct Buffers {
    std::vector<uint8_t> data;
    int format = -1;
    static void cb(unsigned char *d, unsigned int n, int format, void *user)
    {
        auto *self = static_cast<Buffers *>(user);
        self->data.assign(d, d + n);
        self->format = format;
    }
};

TEST_F(Capture, buffer_delivery_of_encoded_formats_is_png)
{
    CapturedPicture pic;
    for (int format : {1, 2}) {
        Buffers got;
        kvplay::_CAPTURE_CALLBACK_PARAM_ req;
        req.delivery = kvplay::kToBuffer;
        req.target = reinterpret_cast<void *>(&Buffers::cb);
        req.user = &got;
        req.format = format;
        ASSERT_TRUE(kvplay::SaveImageWithoutLock(pic.p->dec, req));
        ASSERT_GT(got.data.size(), 8u);
        EXPECT_EQ(std::memcmp(got.data.data(), "\x89PNG", 4), 0) << format;
        EXPECT_EQ(got.format, format);
    }
}

TEST_F(Capture, playing_stream_captures_picture_on_screen)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    kv::NullVideoRendererFactory renderers;
    renderers.setKeepPixels(false);
    kv::setVideoRendererFactory(&renderers);
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_FALSE(frames.empty());
    Buffers got;
    {
        CNetStreamPlay p;
        int window = 0;
        p.SetPlayWnd(&window);
        EXPECT_EQ(p.CapturePicture(file("early.png").c_str()), -1);  // not playing
        p.StartPlay();
        EXPECT_EQ(KvPlayCapturePictureToBuf(&p, &Buffers::cb, &got, 0), -1);  // nothing decoded yet
        for (int i = 0; i < 3; ++i)
            p.InputNetFrame(playtest::asFrame(frames[size_t(i)].bytes), int(frames[size_t(i)].bytes.size()));
        ASSERT_TRUE(kvtest::waitUntil([&] { return renderers.pictureCount() >= 1; }, 5000));
        EXPECT_EQ(KvPlayCapturePicture(&p, file("shot.png").c_str()), 0);
        EXPECT_EQ(KvPlayCapturePictureToBuf(&p, &Buffers::cb, &got, 0), 0);
        EXPECT_EQ(KvPlayCapturePictureToBuf(&p, nullptr, &got, 0), -1);
        EXPECT_EQ(KvPlayCapturePictureEx(&p, nullptr), -1);
        p.StopPlay();
        EXPECT_EQ(p.CapturePicture(file("late.png").c_str()), -1);
    }
    kv::setVideoRendererFactory(nullptr);
    const std::string dims = rectest::run("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '" +
                                          file("shot.png") + "'");
    const auto first = renderers.pictures().front();
    EXPECT_EQ(dims, "png," + std::to_string(first.width) + "," + std::to_string(first.height) + "\n");
    EXPECT_EQ(got.format, 0);
    ASSERT_GT(got.data.size(), 54u);
    EXPECT_EQ(got.data.size(), size_t(first.width) * size_t(first.height) * 3 + 54);
    EXPECT_EQ(got.data[0], 'B');
}

// Snapshots of a playing stream onto a disk that cannot take them whole
// (no room left: each fails at its first write or its close; 4 KiB less
// than the picture): the snapshot is refused and leaves no cut file, and a
// snapshot of the same name from before stays as it was. One row for each
// writer: the player's own (BMP, raw), the renderers' (PNG, JPEG).
TEST_F(Capture, a_snapshot_the_disk_cannot_take_whole_is_refused_and_leaves_no_cut_file)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    KvPlayInitPlayLib(4, 0, nullptr);
    kv::NullVideoRendererFactory renderers;
    renderers.setKeepPixels(false);
    kv::setVideoRendererFactory(&renderers);
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_FALSE(frames.empty());
    const QString disk = dir.filePath(QStringLiteral("small"));
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 8LL << 20, &error)) << error.toStdString();
    {
        CNetStreamPlay p;
        int window = 0;
        p.SetPlayWnd(&window);
        p.StartPlay();
        for (int i = 0; i < 3; ++i)
            p.InputNetFrame(playtest::asFrame(frames[size_t(i)].bytes), int(frames[size_t(i)].bytes.size()));
        ASSERT_TRUE(kvtest::waitUntil([&] { return renderers.pictureCount() >= 1; }, 5000));
        for (const char *name : {"shot.bmp", "shot.rgb24", "shot.png", "shot.jpg"}) {
            SCOPED_TRACE(name);
            const std::string path = (disk + QLatin1Char('/') + QLatin1String(name)).toStdString();
            ASSERT_EQ(KvPlayCapturePicture(&p, file(name).c_str()), 0);
            const size_t bytes = readAll(file(name)).size();
            const std::vector<uint8_t> before{'e', 'a', 'r', 'l', 'i', 'e', 'r'};
            {
                std::ofstream earlier(path, std::ios::binary | std::ios::trunc);
                earlier.write(reinterpret_cast<const char *>(before.data()), std::streamsize(before.size()));
            }
            for (const qint64 left : {qint64(0), qint64(bytes) - 4096}) {
                if (left < 0)
                    continue;
                SCOPED_TRACE(left);
                QFile::remove(disk + QStringLiteral("/.filler"));
                ASSERT_TRUE(kvtest::fillDisk(disk, left));
                EXPECT_EQ(KvPlayCapturePicture(&p, path.c_str()), -1);
                EXPECT_EQ(readAll(path), before);
                EXPECT_EQ(QDir(disk).entryList(QDir::Files), QStringList{QLatin1String(name)}); // the filler is hidden
                // Hidden files too: no part of the new picture stays.
                EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden).size(), 2);
            }
            QFile::remove(QString::fromStdString(path));
        }
        p.StopPlay();
    }
    kv::setVideoRendererFactory(nullptr);
}

// A 24-bit BMP file image, rows padded to four bytes: top row white, the rest black.
std::vector<uint8_t> bmpFile(int32_t w, int32_t h, bool bottomUp, uint16_t bits = 24, uint32_t compression = 0)
{
    const uint32_t stride = (uint32_t(w) * 3 + 3) & ~3u;
    std::vector<uint8_t> b(54 + size_t(stride) * size_t(h), 0);
    auto put = [&](size_t at, uint32_t v, int n) { std::memcpy(&b[at], &v, size_t(n)); };
    b[0] = 'B';
    b[1] = 'M';
    put(2, uint32_t(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(w), 4);
    put(22, uint32_t(bottomUp ? h : -h), 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(30, compression, 4);
    const size_t topRow = bottomUp ? size_t(h - 1) : 0;
    std::memset(&b[54 + topRow * stride], 0xff, size_t(w) * 3);
    return b;
}

TEST(Placeholder, bitmap_in_either_row_order_becomes_an_upright_picture)
{
    for (bool bottomUp : {true, false}) {
        const auto bmp = bmpFile(6, 4, bottomUp);
        __Kv_PICTURE_S__ *p = kvplay::pictureFromBmp(bmp.data(), bmp.size());
        ASSERT_NE(p, nullptr) << bottomUp;
        EXPECT_EQ(std::memcmp(p->head.magic, "KvFm", 4), 0);
        EXPECT_EQ(p->head.frame_type, 'I');
        EXPECT_EQ(p->head.video.width, 6);
        EXPECT_EQ(p->head.video.height, 4);
        EXPECT_EQ(p->head.video.frame_rate, 25);
        EXPECT_EQ(p->dec.Width, 6u);
        EXPECT_EQ(p->dec.Height, 4u);
        EXPECT_GT(p->dec.PlaneY[0], 200) << bottomUp;                         // top row white
        EXPECT_LT(p->dec.PlaneY[3 * p->dec.StrideY], 40) << bottomUp;         // bottom row black
        kvplay::freePicture(p);
    }
}

TEST(Placeholder, refuses_other_and_damaged_bitmaps)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    const auto whole = bmpFile(6, 4, true);
    auto truncated = whole;
    truncated.resize(truncated.size() - 1);
    auto badOffset = bmpFile(6, 4, true);
    const uint32_t far = 1u << 30;
    std::memcpy(&badOffset[10], &far, 4);
    auto notBm = bmpFile(6, 4, true);
    notBm[0] = 'X';
    auto huge = bmpFile(6, 4, true);
    const int32_t big = 1 << 20;
    std::memcpy(&huge[18], &big, 4);
    const Case cases[] = {
        {"32 bits", bmpFile(6, 4, true, 32)},
        {"compressed", bmpFile(6, 4, true, 24, 1)},
        {"zero width", bmpFile(0, 4, true)},
        {"truncated rows", truncated},
        {"pixel offset beyond the image", badOffset},
        {"not BM", notBm},
        {"huge width", huge},
        {"shorter than the header", std::vector<uint8_t>(whole.begin(), whole.begin() + 53)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kvplay::pictureFromBmp(c.bytes.data(), c.bytes.size()), nullptr) << c.name;
    EXPECT_EQ(kvplay::pictureFromBmp(nullptr, 100), nullptr);
}

struct BmpImages {
    std::mutex m;
    std::vector<std::pair<std::vector<uint8_t>, uint64_t>> got;
    static void cb(PICTURE_RENDER_INFO *info, void *user)
    {
        auto *self = static_cast<BmpImages *>(user);
        std::lock_guard<std::mutex> g(self->m);
        self->got.emplace_back(std::vector<uint8_t>(info->bmp, info->bmp + info->size), info->time);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> g(m);
        return got.size();
    }
};

TEST(PictureCallback, placeholder_then_every_picture_arrives_as_bmp_without_window)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_GE(frames.size(), 3u);
    const auto placeholder = bmpFile(6, 4, true);
    BmpImages images;
    CNetStreamPlay p;
    EXPECT_EQ(KvPlayRegisterPictureCallback(&p, nullptr), 0);
    PictureCallbackParam param{&BmpImages::cb, &images, placeholder.data(), int32_t(placeholder.size())};
    EXPECT_EQ(KvPlayRegisterPictureCallback(&p, &param), 0);
    p.StartPlay();
    // The placeholder comes first, again each time it is redrawn.
    ASSERT_TRUE(kvtest::waitUntil([&] { return images.count() >= 1; }, 5000));
    for (int i = 0; i < 3; ++i)
        p.InputNetFrame(playtest::asFrame(frames[size_t(i)].bytes), int(frames[size_t(i)].bytes.size()));
    const size_t placeholderBytes = 6u * 4 * 3 + 54;
    auto leading = [&] {
        std::lock_guard<std::mutex> g(images.m);
        size_t n = 0;
        while (n < images.got.size() && images.got[n].first.size() == placeholderBytes)
            ++n;
        return n;
    };
    ASSERT_TRUE(kvtest::waitUntil([&] { return images.count() >= leading() + 3; }, 5000));
    p.StopPlay();
    const size_t first = leading();
    std::lock_guard<std::mutex> g(images.m);
    ASSERT_GE(first, 1u);
    for (size_t i = 0; i < first; ++i)
        EXPECT_EQ(images.got[i].second, 0u) << i;
    const size_t w = frames[0].head().video.width, h = frames[0].head().video.height;
    for (size_t i = 0; i < 3; ++i) {
        const auto &img = images.got[first + i].first;
        ASSERT_EQ(img.size(), w * h * 3 + 54) << i;
        EXPECT_EQ(img[0], 'B');
        EXPECT_EQ(images.got[first + i].second, frames[i].head().time_stamp) << i;
    }
}

// A caller's render hook comes before a picture callback: with both set, every
// picture goes to the hook and no image is made.
TEST(PictureCallback, a_render_hook_takes_the_pictures_ahead_of_the_picture_callback)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_GE(frames.size(), 3u);
    struct Hooked {
        std::mutex m;
        std::vector<uint64_t> times;
        static int render(__Kv_PICTURE_S__ *pic, void *user, bool)
        {
            auto *self = static_cast<Hooked *>(user);
            std::lock_guard<std::mutex> g(self->m);
            self->times.push_back(pic->head.time_stamp);
            return 0;
        }
        size_t count()
        {
            std::lock_guard<std::mutex> g(m);
            return times.size();
        }
    } hooked;
    BmpImages images;
    CNetStreamPlay p;
    PictureCallbackParam param{&BmpImages::cb, &images, nullptr, 0};
    ASSERT_EQ(KvPlayRegisterPictureCallback(&p, &param), 0);
    _ManyCallbacksParam_ hooks{};
    hooks.user = &hooked;
    hooks.video_render = &Hooked::render;
    ASSERT_EQ(KvPlayRegisterManyCallbacks(&p, &hooks), 0);
    p.StartPlay();
    for (int i = 0; i < 3; ++i)
        p.InputNetFrame(playtest::asFrame(frames[size_t(i)].bytes), int(frames[size_t(i)].bytes.size()));
    ASSERT_TRUE(kvtest::waitUntil([&] { return hooked.count() >= 3; }, 5000));
    p.StopPlay();
    EXPECT_EQ(images.count(), 0u);
    std::lock_guard<std::mutex> g(hooked.m);
    EXPECT_EQ(hooked.times.front(), frames[0].head().time_stamp);
}

TEST(PictureCallback, unusable_placeholder_replaces_the_old_one_with_none)
{
    const auto good = bmpFile(6, 4, true);
    const auto deep = bmpFile(6, 4, true, 32);
    BmpImages images;
    CNetStreamPlay p;
    PictureCallbackParam param{&BmpImages::cb, &images, good.data(), int32_t(good.size())};
    p.RegisterPictureCallback(&param);
    param.placeholder = deep.data();
    param.placeholder_size = int32_t(deep.size());
    EXPECT_EQ(p.RegisterPictureCallback(&param), 0);
    p.StartPlay();
    EXPECT_EQ(images.count(), 0u);
    p.StopPlay();
}

} // namespace

// Images of a capture callback (every decoded picture).
struct CaptureImages {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<std::vector<uint8_t>, uint64_t>> got;
    std::vector<int> left;  // frames still queued in the player at each call
    CNetStreamPlay *player = nullptr;  // whose queue left reads, when set
    bool hold = false;      // a call waits while releasedTill is not past its index
    size_t releasedTill = 0;
    bool inside = false;    // a call is under way
    bool stopped = false;   // set once StopPlay has returned
    int late = 0;           // calls that began after that
    size_t clearAt = 0;     // when non-zero, the call that makes this many clears the callback itself
    static void cb(void *data, int length, uint64_t time, void *user)
    {
        auto *self = static_cast<CaptureImages *>(user);
        std::unique_lock<std::mutex> lk(self->m);
        if (self->stopped)
            ++self->late;
        self->inside = true;
        self->cv.notify_all();
        const size_t index = self->got.size();
        if (self->hold)
            self->cv.wait_for(lk, std::chrono::milliseconds(kvtest::deadlineMs(1000 * 30)),
                              [&] { return self->releasedTill > index; });
        lk.unlock();
        const int left = self->player ? self->player->GetNetPlayBufNum() : -1;
        lk.lock();
        const auto *p = static_cast<const uint8_t *>(data);
        self->got.emplace_back(std::vector<uint8_t>(p, p + length), time);
        self->left.push_back(left);
        const bool clear = self->clearAt != 0 && self->got.size() == self->clearAt;
        self->inside = false;
        self->cv.notify_all();
        lk.unlock();
        if (clear)
            KvPlaySetCapturePictureCallback(self->player, kvplay::kBmp, nullptr, nullptr);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> g(m);
        return got.size();
    }
    void releaseTill(size_t n)
    {
        std::lock_guard<std::mutex> g(m);
        releasedTill = n;
        cv.notify_all();
    }
    void release() { releaseTill(SIZE_MAX); }
    // A call is under way, with n pictures delivered before it.
    bool waitInside(size_t n = 0)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, std::chrono::milliseconds(kvtest::deadlineMs(1000 * 10)),
                           [&] { return inside && got.size() == n; });
    }
};

// A picture of ffmpeg's own decode as the BMP image the player makes of it.
std::vector<uint8_t> referenceBmp(const std::vector<uint8_t> &i420, int w, int h)
{
    __Kv_DEC_FRAME_S__ d{};
    d.PlaneY = const_cast<uint8_t *>(i420.data());
    d.PlaneU = d.PlaneY + size_t(w) * size_t(h);
    d.PlaneV = d.PlaneU + size_t((w + 1) / 2) * size_t((h + 1) / 2);
    d.Width = uint32_t(w);
    d.Height = uint32_t(h);
    d.StrideY = uint32_t(w);
    d.StrideUV = uint32_t((w + 1) / 2);
    Buffers out;
    kvplay::_CAPTURE_CALLBACK_PARAM_ req;
    req.delivery = kvplay::kToBuffer;
    req.target = reinterpret_cast<void *>(&Buffers::cb);
    req.user = &out;
    req.format = kvplay::kBmp;
    kvplay::SaveImageWithoutLock(d, req);
    return out.data;
}

class CaptureCallback : public ::testing::TestWithParam<playtest::VideoFixture> {
protected:
    void SetUp() override { KvPlayInitPlayLib(4, 0, nullptr); }
};

// Every picture arrives, in order, as ffmpeg's picture; 4:2:2 Motion JPEG
// is converted on the way.
TEST_P(CaptureCallback, every_picture_arrives_in_order_as_ffmpegs_picture)
{
    const auto &c = GetParam();
    const std::string path = playtest::videoFixture(c.name);
    ASSERT_FALSE(path.empty());
    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(path, &w, &h);
    auto frames = rectest::videoFrames(path, c.encodeType, rectest::kStart, rectest::kStep);
    ASSERT_EQ(frames.size(), ref.size());
    ASSERT_GT(frames.size(), 4u);
    CaptureImages images;
    CDecodePlay p;  // decodes without a window
    EXPECT_EQ(KvPlaySetCapturePictureCallback(&p, kvplay::kBmp, &CaptureImages::cb, &images), 0);
    p.StartPlay();
    for (auto &f : frames)
        p.InputNetFrame(playtest::asFrame(f.bytes), int(f.bytes.size()));
    p.InputNetFrame(nullptr, 0);  // end of stream
    EXPECT_TRUE(kvtest::waitUntil([&] { return images.count() >= frames.size(); }, 20000)) << images.count();
    p.StopPlay();
    std::lock_guard<std::mutex> g(images.m);
    ASSERT_EQ(images.got.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto &img = images.got[i].first;
        EXPECT_EQ(images.got[i].second, frames[i].head().time_stamp) << i;
        ASSERT_EQ(img.size(), size_t(w) * size_t(h) * 3 + 54) << i;
        EXPECT_GE(playtest::psnr(img, referenceBmp(ref[i], w, h)), c.minPsnr) << c.name << " picture " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, CaptureCallback,
                         ::testing::Values(playtest::VideoFixture{"h264", 2, 99},
                                           playtest::VideoFixture{"mjpeg422", 5, 35}),
                         [](const auto &info) { return std::string(info.param.name); });

// The callback runs on the decoding thread, picture by picture: while a call
// is busy nothing more is decoded, so each call finds exactly the frames
// after its own still queued. A stop waits for a call under way and calls
// back no more once it returns.
TEST(CaptureDelivery, decoding_waits_for_each_call_and_a_stop_calls_back_no_more)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    const int n = int(frames.size());
    ASSERT_GT(n, 6);
    CaptureImages images;
    images.hold = true;
    auto p = std::make_unique<CDecodePlay>();  // decodes without a window
    images.player = p.get();
    KvPlaySetCapturePictureCallback(p.get(), kvplay::kBmp, &CaptureImages::cb, &images);
    p->StartPlay();
    for (auto &f : frames)
        p->InputNetFrame(playtest::asFrame(f.bytes), int(f.bytes.size()));
    ASSERT_TRUE(images.waitInside(0));
    // Only the first picture's own frame has been taken.
    EXPECT_EQ(p->GetNetPlayBufNum(), n - 1);
    const size_t half = size_t(n / 2);
    images.releaseTill(half);
    ASSERT_TRUE(images.waitInside(half));
    // The stop begins while a call is under way.
    std::atomic<bool> stopping{false};
    bool insideAtReturn = true;
    size_t countAtReturn = 0;
    std::thread stopper([&] {
        stopping = true;
        p->StopPlay();
        std::lock_guard<std::mutex> g(images.m);
        insideAtReturn = images.inside;
        countAtReturn = images.got.size();
        images.stopped = true;
    });
    ASSERT_TRUE(kvtest::waitUntil([&] { return stopping.load(); }, 10000));
    images.release();
    stopper.join();
    EXPECT_FALSE(insideAtReturn);
    EXPECT_GT(countAtReturn, half);
    p.reset();
    std::lock_guard<std::mutex> g(images.m);
    EXPECT_EQ(images.late, 0);
    ASSERT_EQ(images.got.size(), countAtReturn);
    for (size_t i = 0; i < images.got.size(); ++i) {
        EXPECT_EQ(images.got[i].second, frames[i].head().time_stamp) << i;
        EXPECT_EQ(images.left[i], n - 1 - int(i)) << "frames queued during call " << i;
    }
}

// Frames that come one at a time, as from a camera: each picture goes out
// before the next frame arrives (none waits for a partner).
TEST(CaptureDelivery, each_picture_of_a_live_stream_goes_out_before_the_next_frame)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_GT(frames.size(), 3u);
    CaptureImages images;
    CDecodePlay p;  // decodes without a window
    KvPlaySetCapturePictureCallback(&p, kvplay::kBmp, &CaptureImages::cb, &images);
    p.StartPlay();
    for (size_t i = 0; i < frames.size(); ++i) {
        p.InputNetFrame(playtest::asFrame(frames[i].bytes), int(frames[i].bytes.size()));
        ASSERT_TRUE(kvtest::waitUntil([&] { return images.count() == i + 1; }, 10000))
            << "picture " << i << " did not come out: " << images.count();
    }
    p.StopPlay();
}

// Clearing the callback waits for a call under way, and nothing calls it
// afterwards, so its user data may go at once.
TEST(CaptureDelivery, a_cleared_callback_is_not_called_once_the_clear_returns)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_GT(frames.size(), 4u);
    CaptureImages images;
    images.hold = true;
    CDecodePlay p;  // decodes without a window
    KvPlaySetCapturePictureCallback(&p, kvplay::kBmp, &CaptureImages::cb, &images);
    p.StartPlay();
    const size_t half = frames.size() / 2;
    for (size_t i = 0; i < half; ++i)
        p.InputNetFrame(playtest::asFrame(frames[i].bytes), int(frames[i].bytes.size()));
    ASSERT_TRUE(images.waitInside());
    std::atomic<bool> clearing{false};
    bool insideAtReturn = true;
    std::thread clearer([&] {
        clearing = true;
        KvPlaySetCapturePictureCallback(&p, kvplay::kBmp, nullptr, nullptr);
        std::lock_guard<std::mutex> g(images.m);
        insideAtReturn = images.inside;
    });
    ASSERT_TRUE(kvtest::waitUntil([&] { return clearing.load(); }, 10000));
    images.release();
    clearer.join();
    EXPECT_FALSE(insideAtReturn);
    const size_t seen = images.count();
    EXPECT_GE(seen, 1u);
    for (size_t i = half; i < frames.size(); ++i)
        p.InputNetFrame(playtest::asFrame(frames[i].bytes), int(frames[i].bytes.size()));
    p.StopPlay();
    EXPECT_EQ(images.count(), seen);
}

// A callback that clears itself from inside a call is not waited for (the
// call would wait for itself) and is not called again.
TEST(CaptureDelivery, a_callback_that_clears_itself_is_not_called_again)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_GT(frames.size(), 4u);
    CaptureImages images;
    images.clearAt = 3;
    CDecodePlay p;  // decodes without a window
    images.player = &p;
    KvPlaySetCapturePictureCallback(&p, kvplay::kBmp, &CaptureImages::cb, &images);
    p.StartPlay();
    for (auto &f : frames)
        p.InputNetFrame(playtest::asFrame(f.bytes), int(f.bytes.size()));
    p.InputNetFrame(nullptr, 0);  // end of stream
    EXPECT_TRUE(kvtest::waitUntil([&] { return p.GetNetPlayBufNum() == 0; }, 20000)) << p.GetNetPlayBufNum();
    p.StopPlay();
    std::lock_guard<std::mutex> g(images.m);
    ASSERT_EQ(images.got.size(), 3u);
    for (size_t i = 0; i < images.got.size(); ++i)
        EXPECT_EQ(images.got[i].second, frames[i].head().time_stamp) << i;
}

// A stop ends a play's deliveries and the next play delivers every picture
// again, in order.
TEST(CaptureDelivery, a_stopped_instance_played_again_captures_every_picture_again)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_GT(frames.size(), 4u);
    CaptureImages images;
    CDecodePlay p;  // decodes without a window
    KvPlaySetCapturePictureCallback(&p, kvplay::kBmp, &CaptureImages::cb, &images);
    for (size_t play = 1; play <= 2; ++play) {
        p.StartPlay();
        for (auto &f : frames)
            p.InputNetFrame(playtest::asFrame(f.bytes), int(f.bytes.size()));
        p.InputNetFrame(nullptr, 0);  // end of stream
        EXPECT_TRUE(kvtest::waitUntil([&] { return images.count() >= play * frames.size(); }, 20000))
            << "play " << play << ": " << images.count();
        p.StopPlay();
        EXPECT_EQ(images.count(), play * frames.size()) << "play " << play;
    }
    std::lock_guard<std::mutex> g(images.m);
    for (size_t i = 0; i < images.got.size(); ++i)
        EXPECT_EQ(images.got[i].second, frames[i % frames.size()].head().time_stamp) << i;
}
