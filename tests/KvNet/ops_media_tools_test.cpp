// Thumbnails, timing, device pictures and snapshots against the simulated
// device (and the HTTP snapshot against a python HTTP peer).
#include "KvNetMediaTools.h"
#include "KvSmallDisk.h"
#include "MediaToolsSim.h"
#include "device_capture.h"
#include "kv_json.h"
#include "media_http_peer_util.h"
#include "media_session_util.h"
#include "thumbnails.h"
#include "timing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

KV_TEST_ENVIRONMENT(kvnettest::Env);

using devsim::Bytes;
using mediatest::Device;
using mediatest::LinkForm;
using mediatest::wait_until;

namespace {

Bytes pattern(std::size_t n, std::uint8_t seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(i * 13 + seed);
    return b;
}

Bytes read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string &path) { return std::ifstream(path).good(); }

void append(Bytes &to, const Bytes &b) { to.insert(to.end(), b.begin(), b.end()); }

// One thumbnail answer: the head pack and, when the head names a picture,
// the picture frame.
struct Thumb {
    std::uint32_t type;      // 1 JPEG, 2 PNG, 0 no picture, others unknown
    Bytes picture;
};

Bytes playback_answer(const std::vector<Thumb> &thumbs, std::uint32_t first_number)
{
    Bytes raw;
    for (std::size_t i = 0; i < thumbs.size(); ++i) {
        const Thumb &t = thumbs[i];
        if (t.type == 0) {
            append(raw, devsim::stream_pack(5, devsim::thumb_head(0, 0)));
            continue;
        }
        const Bytes frame = devsim::make_frame('J', first_number + std::uint32_t(i), 0, t.picture);
        append(raw, devsim::stream_pack(5, devsim::thumb_head(std::uint32_t(frame.size()), t.type)));
        append(raw, devsim::frame_packs(frame));
    }
    return raw;
}

struct ThumbResult {
    std::uint32_t result;
    std::string path;
    std::uint32_t head_size_field;
    Bytes entry;             // head bytes 64 to 139
};

struct ThumbSink {
    std::mutex mutex;
    std::vector<ThumbResult> results;
    int ends = 0;
    static void on_playback(const ThumbnailsDecode *d, void *user)
    {
        auto *s = static_cast<ThumbSink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        if (!d) {
            ++s->ends;
            return;
        }
        const auto *h = static_cast<const std::uint8_t *>(d->head);
        s->results.push_back({d->result, d->path ? d->path : "", kvnet::get_u32(h + 4), Bytes(h + 64, h + 140)});
    }
    static void on_channel(const KvNetChannelThumbnail *r, void *user)
    {
        auto *s = static_cast<ThumbSink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        if (!r) {
            ++s->ends;
            return;
        }
        const auto *h = static_cast<const std::uint8_t *>(r->head);
        s->results.push_back({r->result, r->path ? r->path : "", kvnet::get_u32(h + 12), {}});
    }
    int end_count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ends;
    }
    std::vector<ThumbResult> all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return results;
    }
};

// Descriptors of the given size; byte 4 on carry the index.
Bytes descriptors(std::size_t count, std::size_t size)
{
    Bytes b(count * size, 0);
    for (std::size_t i = 0; i < count; ++i) {
        kvnet::put_u32(b.data() + i * size, std::uint32_t(size));
        for (std::size_t k = 4; k < size; ++k)
            b[i * size + k] = std::uint8_t(i * 16 + k);
    }
    return b;
}

// Start parameters of a thumbnail session (either kind) over the first
// `count` entries of `list`, reporting into `sink`.
template <class Param, class Callback>
Param thumb_param(Callback callback, const Bytes &list, std::uint32_t count, ThumbSink &sink, const char *folder)
{
    Param p{};
    p.list_param = list.data();
    p.list_param_size = count;
    p.callback = callback;
    p.user = &sink;
    p.folder = folder;
    return p;
}

KvNetPlaybackThumbnailsParam playback_param(const Bytes &list, std::uint32_t count, ThumbSink &sink, const char *folder)
{
    return thumb_param<KvNetPlaybackThumbnailsParam>(ThumbSink::on_playback, list, count, sink, folder);
}

KvNetChannelThumbnailsParam channel_param(const Bytes &list, std::uint32_t count, ThumbSink &sink, const char *folder)
{
    return thumb_param<KvNetChannelThumbnailsParam>(ThumbSink::on_channel, list, count, sink, folder);
}

// A request whose first u32 holds its size.
Bytes sized_request(std::size_t size, std::uint8_t fill = 0)
{
    Bytes request(size, fill);
    kvnet::put_u32(request.data(), std::uint32_t(size));
    return request;
}

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(dev.login(LinkForm::Plain));
    }
    std::string folder() const { return dir.path().toStdString() + "/thumbs/a/b"; }
    QTemporaryDir dir;
    Device dev;
};

} // namespace

TEST(ThumbDescriptors, widened_and_copied_slots)
{
    const Bytes list = descriptors(3, 60);
    const Bytes wide = kvnet::copy_descriptors(list.data(), 3, 76, true);
    ASSERT_EQ(wide.size(), 3u * 76);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kvnet::get_u32(wide.data() + i * 76), 76u);
        EXPECT_TRUE(std::equal(list.begin() + i * 60 + 4, list.begin() + (i + 1) * 60, wide.begin() + i * 76 + 4));
        EXPECT_TRUE(std::all_of(wide.begin() + i * 76 + 60, wide.begin() + (i + 1) * 76, [](auto b) { return b == 0; }));
    }
    const Bytes ch = descriptors(2, 40);
    const Bytes slot_bytes = kvnet::copy_descriptors(ch.data(), 2, 56, false);
    ASSERT_EQ(slot_bytes.size(), 2u * 56);
    EXPECT_EQ(kvnet::get_u32(slot_bytes.data() + 56), 40u);
    // Too large, too small and missing lists are refused.
    const Bytes big = descriptors(1, 80);
    EXPECT_TRUE(kvnet::copy_descriptors(big.data(), 1, 76, true).empty());
    const Bytes zero(76, 0);
    EXPECT_TRUE(kvnet::copy_descriptors(zero.data(), 1, 76, true).empty());
    EXPECT_TRUE(kvnet::copy_descriptors(nullptr, 1, 76, true).empty());
    EXPECT_TRUE(kvnet::copy_descriptors(list.data(), 0, 76, true).empty());
}

TEST(ThumbFolder, make_dirs_creates_levels_and_refuses_files)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    EXPECT_TRUE(kvnet::make_dirs(base + "/x/y/z///"));
    EXPECT_TRUE(kvnet::make_dirs(base + "/x/y/z"));
    std::ofstream(base + "/file") << "x";
    EXPECT_FALSE(kvnet::make_dirs(base + "/file/sub"));
    EXPECT_FALSE(kvnet::make_dirs(""));
}

TEST_F(ToolsTest, playback_thumbnails_resume_after_a_broken_link)
{
    // Ten descriptors; the first answer carries four pictures and breaks, the
    // second the other six and the end pack.
    std::vector<Thumb> first = {{1, pattern(300, 1)}, {0, {}}, {2, pattern(9000, 2)}, {7, pattern(20, 3)}};
    std::vector<Thumb> second;
    for (int i = 0; i < 6; ++i)
        second.push_back({1, pattern(100 + i, std::uint8_t(10 + i))});
    std::atomic<int> calls{0};
    dev.sim.on(811, [&](const devsim::Received &msg, devsim::Link &) {
        devsim::Action a = devsim::Action::answer(msg, 0);
        if (calls++ == 0) {
            a.raw = playback_answer(first, 1);
            a.drop_after = true;
        } else {
            a.raw = playback_answer(second, 100);
            append(a.raw, devsim::stream_pack(3, {}));
        }
        return a;
    });
    ThumbSink sink;
    const Bytes list = descriptors(10, 60);
    const std::string f = folder();
    KvNetPlaybackThumbnailsParam p = playback_param(list, 10, sink, f.c_str());
    p.value = 6;
    testing::internal::CaptureStdout();
    void *h = KvNetStartGetPlaybackThumbnails(dev.handle, &p);
    EXPECT_NE(h, nullptr);
    const bool ended = wait_until([&] { return sink.end_count() == 1; });
    KvNetStopGetPlaybackThumbnails(&h);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ended);
    EXPECT_EQ(h, nullptr);

    // Each request says how many descriptors were answered before it; each
    // picture that arrives whole says so too (nine pictures, one head without).
    const auto lines = [&out](const std::string &part) {
        std::size_t n = 0;
        for (std::size_t at = out.find(part); at != std::string::npos; at = out.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(lines("===vest, thunmbails send :"), 2u) << out;
    EXPECT_EQ(lines("===vest, thunmbails send :0\n"), 1u) << out;
    EXPECT_EQ(lines("===vest, thunmbails send :4\n"), 1u) << out;
    EXPECT_EQ(lines("===vest, thunmbails recv :"), 9u) << out;

    const auto req = dev.messages(811);
    ASSERT_EQ(req.size(), 2u);
    EXPECT_EQ(req[0].payload.size(), 760u);
    ASSERT_EQ(req[1].payload.size(), 6u * 76);
    const Bytes wide = kvnet::copy_descriptors(list.data(), 10, 76, true);
    EXPECT_TRUE(std::equal(req[0].payload.begin(), req[0].payload.end(), wide.begin()));
    EXPECT_TRUE(std::equal(req[1].payload.begin(), req[1].payload.end(), wide.begin() + 4 * 76));

    const auto res = sink.all();
    ASSERT_EQ(res.size(), 10u);
    EXPECT_EQ(res[0].result, std::uint32_t(KvNetThumbJpeg));
    EXPECT_EQ(res[1].result, std::uint32_t(KvNetThumbNoPicture));
    EXPECT_TRUE(res[1].path.empty());
    EXPECT_EQ(res[2].result, std::uint32_t(KvNetThumbPng));
    EXPECT_EQ(res[3].result, std::uint32_t(KvNetThumbUnknownType));
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(res[i].result, std::uint32_t(KvNetThumbJpeg));
    // "<folder>/<n>.png" holding the picture data.
    const std::string png = res[2].path;
    ASSERT_EQ(png.rfind(f + "/", 0), 0u);
    EXPECT_EQ(png.substr(png.size() - 4), ".png");
    EXPECT_EQ(read_all(png), first[2].picture);
    EXPECT_EQ(read_all(res[0].path), first[0].picture);
    EXPECT_EQ(read_all(res[9].path), second[5].picture);
    EXPECT_NE(res[0].path, res[4].path);
}

TEST_F(ToolsTest, playback_thumbnail_files_that_cannot_be_written_are_reported)
{
    const std::string f = folder();
    dev.sim.on(811, [&](const devsim::Received &msg, devsim::Link &) {
        // The folder turns into a file before the pictures arrive.
        QDir(QString::fromStdString(f)).removeRecursively();
        std::ofstream(f) << "not a folder";
        devsim::Action a = devsim::Action::answer(msg, 0);
        a.raw = playback_answer({{1, pattern(64, 1)}, {0, {}}, {2, pattern(64, 2)}}, 1);
        append(a.raw, devsim::stream_pack(3, {}));
        return a;
    });
    ThumbSink sink;
    const Bytes list = descriptors(3, 76);
    const KvNetPlaybackThumbnailsParam p = playback_param(list, 3, sink, f.c_str());
    void *h = KvNetStartGetPlaybackThumbnails(dev.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return sink.end_count() == 1; }));
    KvNetStopGetPlaybackThumbnails(&h);
    const auto res = sink.all();
    ASSERT_EQ(res.size(), 3u);
    // Each failure is reported on its own; the session goes on.
    EXPECT_EQ(res[0].result, std::uint32_t(KvNetThumbWriteFail));
    EXPECT_EQ(res[1].result, std::uint32_t(KvNetThumbNoPicture));
    EXPECT_EQ(res[2].result, std::uint32_t(KvNetThumbWriteFail));
    // A folder that cannot be created refuses the start.
    EXPECT_EQ(KvNetStartGetPlaybackThumbnails(dev.handle, &p), nullptr);
}

TEST_F(ToolsTest, playback_thumbnail_start_refusals)
{
    const Bytes list = descriptors(2, 76);
    const std::string f = folder();
    ThumbSink sink;
    KvNetPlaybackThumbnailsParam p = playback_param(list, 2, sink, nullptr);
    EXPECT_EQ(KvNetStartGetPlaybackThumbnails(dev.handle, &p), nullptr);   // no folder
    p.folder = f.c_str();
    p.list_param_size = 0;
    EXPECT_EQ(KvNetStartGetPlaybackThumbnails(dev.handle, &p), nullptr);   // empty list
    const Bytes big = descriptors(1, 84);
    p.list_param = big.data();
    p.list_param_size = 1;
    EXPECT_EQ(KvNetStartGetPlaybackThumbnails(dev.handle, &p), nullptr);   // oversized entries
    EXPECT_EQ(KvNetStartGetPlaybackThumbnails(nullptr, &p), nullptr);
    EXPECT_EQ(KvNetStartGetPlaybackThumbnails(dev.handle, nullptr), nullptr);
    void *none = nullptr;
    KvNetStopGetPlaybackThumbnails(&none);
    KvNetStopGetPlaybackThumbnails(nullptr);
}

// The folder is kept in a 256-byte field: one of 255 bytes is made and used,
// a longer one is refused at the start, and the folder its cut would name
// is never made (nor is anything written into it), for either kind.
TEST_F(ToolsTest, a_thumbnail_folder_longer_than_its_field_is_refused_not_cut)
{
    const Bytes playback = descriptors(1, 76);
    const Bytes channel = descriptors(1, 40);
    for (const std::size_t length : {std::size_t(255), std::size_t(256), std::size_t(300)}) {
        // <dir>/<part>/<part>/...: parts under the file system's name limit.
        std::string f = dir.path().toStdString() + "/" + std::to_string(length);
        while (f.size() < length)
            f += "/" + std::string(std::min<std::size_t>(100, length - f.size() - 1), 'd');
        ASSERT_EQ(f.size(), length);
        const std::string cut = f.substr(0, 255);
        ThumbSink sink;
        const KvNetPlaybackThumbnailsParam pp = playback_param(playback, 1, sink, f.c_str());
        const KvNetChannelThumbnailsParam cp = channel_param(channel, 1, sink, f.c_str());
        void *ph = KvNetStartGetPlaybackThumbnails(dev.handle, &pp);
        void *ch = KvNetStartGetChannelThumbnails(dev.handle, &cp);
        EXPECT_EQ(ph != nullptr, length <= 255) << length;
        EXPECT_EQ(ch != nullptr, length <= 255) << length;
        EXPECT_EQ(QFileInfo(QString::fromStdString(cut)).isDir(), length <= 255) << length;
        KvNetStopGetPlaybackThumbnails(&ph);
        KvNetStopGetChannelThumbnails(&ch);
    }
}

TEST_F(ToolsTest, channel_thumbnails_are_written_and_reported)
{
    dev.sim.on(812, [&](const devsim::Received &msg, devsim::Link &) {
        devsim::Action a = devsim::Action::answer(msg, 0);
        const Bytes png = devsim::make_frame('J', 1, 0, pattern(500, 4));
        const Bytes jpg = devsim::make_frame('J', 2, 0, pattern(700, 5));
        append(a.raw, devsim::stream_pack(5, devsim::channel_thumb_head(std::uint32_t(png.size()), 2)));
        append(a.raw, devsim::frame_packs(png));
        append(a.raw, devsim::stream_pack(5, devsim::channel_thumb_head(0, 0)));
        append(a.raw, devsim::stream_pack(5, devsim::channel_thumb_head(std::uint32_t(jpg.size()), 9)));
        append(a.raw, devsim::frame_packs(jpg));
        append(a.raw, devsim::stream_pack(3, {}));
        return a;
    });
    ThumbSink sink;
    const Bytes list = descriptors(4, 40);
    const std::string f = folder();
    const KvNetChannelThumbnailsParam p = channel_param(list, 4, sink, f.c_str());
    void *h = KvNetStartGetChannelThumbnails(dev.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return sink.end_count() == 1; }));
    KvNetStopGetChannelThumbnails(&h);
    EXPECT_EQ(h, nullptr);

    // The end pack ends every attempt although one descriptor is unanswered.
    const auto req = dev.messages(812);
    ASSERT_EQ(req.size(), 1u);
    ASSERT_EQ(req[0].payload.size(), 4u * 56);
    EXPECT_EQ(kvnet::get_u32(req[0].payload.data() + 56), 40u);
    const auto res = sink.all();
    ASSERT_EQ(res.size(), 3u);
    EXPECT_EQ(res[0].result, std::uint32_t(KvNetThumbPng));
    EXPECT_EQ(res[0].path.substr(res[0].path.size() - 4), ".png");
    EXPECT_EQ(read_all(res[0].path), pattern(500, 4));
    EXPECT_EQ(res[1].result, std::uint32_t(KvNetThumbNoPicture));
    EXPECT_EQ(res[2].result, std::uint32_t(KvNetThumbJpeg));
    EXPECT_EQ(res[2].path.substr(res[2].path.size() - 4), ".jpg");
    EXPECT_EQ(read_all(res[2].path), pattern(700, 5));
}

TEST_F(ToolsTest, stopping_playback_thumbnails_mid_answer_silences_them)
{
    // One picture, then the device goes quiet with the link open.
    dev.sim.on(811, [&](const devsim::Received &msg, devsim::Link &) {
        devsim::Action a = devsim::Action::answer(msg, 0);
        a.raw = playback_answer({{1, pattern(64, 1)}}, 1);
        return a;
    });
    ThumbSink sink;
    const Bytes list = descriptors(3, 76);
    const std::string f = folder();
    const KvNetPlaybackThumbnailsParam p = playback_param(list, 3, sink, f.c_str());
    void *h = KvNetStartGetPlaybackThumbnails(dev.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return sink.all().size() == 1; }));
    KvNetStopGetPlaybackThumbnails(&h);
    EXPECT_EQ(h, nullptr);
    const std::size_t seen = sink.all().size();
    const int ends = sink.end_count();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sink.all().size(), seen);
    EXPECT_EQ(sink.end_count(), ends);
}

TEST(ThumbStop, stopping_on_a_connection_not_logged_in_returns)
{
    QTemporaryDir dir;
    kvnet::DevConnection conn;   // never started: not logged in
    const Bytes list = descriptors(2, 76);
    const std::string f = dir.path().toStdString() + "/t";
    ThumbSink sink;
    const KvNetPlaybackThumbnailsParam p = playback_param(list, 2, sink, f.c_str());
    void *h = KvNetStartGetPlaybackThumbnails(&conn, &p);
    ASSERT_NE(h, nullptr);
    const Bytes channel_list = descriptors(1, 56);
    const KvNetChannelThumbnailsParam c = channel_param(channel_list, 1, sink, f.c_str());
    void *hc = KvNetStartGetChannelThumbnails(&conn, &c);
    ASSERT_NE(hc, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    KvNetStopGetPlaybackThumbnails(&h);
    KvNetStopGetChannelThumbnails(&hc);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(hc, nullptr);
    // No picture was asked for, so none was reported.
    for (const auto &r : sink.all())
        EXPECT_NE(r.result, std::uint32_t(KvNetThumbJpeg));
}

namespace {
struct TimingSink {
    std::mutex mutex;
    std::vector<Bytes> answers;
    int nulls = 0;
    static void on_answer(const void *answer, void *user)
    {
        auto *s = static_cast<TimingSink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        if (!answer) {
            ++s->nulls;
            return;
        }
        const auto *p = static_cast<const std::uint8_t *>(answer);
        s->answers.emplace_back(p, p + 8);
    }
    int calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(answers.size()) + nulls;
    }
};
} // namespace

TEST_F(ToolsTest, timing_delivers_the_answer_once)
{
    dev.sim.on(721, [](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    });
    const Bytes request = sized_request(24, 0xAB);
    TimingSink sink;
    KvNetTimingParam p{TimingSink::on_answer, &sink, request.data()};
    void *h = KvNetStartTiming(dev.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return sink.calls() == 1; }));
    KvNetStopTiming(&h);
    ASSERT_EQ(sink.answers.size(), 1u);
    EXPECT_EQ(sink.answers[0], (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    const auto req = dev.messages(721);
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(req[0].payload, request);
}

TEST_F(ToolsTest, timing_makes_one_attempt_and_reports_null_without_answer)
{
    const struct {
        const char *name;
        bool silent;
        std::uint16_t ack;
    } rows[] = {{"silent device", true, 0}, {"refusal", false, 5}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t before = dev.messages(721).size();
        dev.sim.on(721, [&](const devsim::Received &msg, devsim::Link &) {
            return row.silent ? devsim::Action::silence() : devsim::Action::answer(msg, row.ack, {9, 9, 9, 9, 9, 9, 9, 9});
        });
        const Bytes request = sized_request(8);
        TimingSink sink;
        KvNetTimingParam p{TimingSink::on_answer, &sink, request.data()};
        void *h = KvNetStartTiming(dev.handle, &p);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(wait_until([&] { return sink.calls() == 1; }));
        KvNetStopTiming(&h);
        EXPECT_EQ(sink.nulls, 1);
        EXPECT_EQ(dev.messages(721).size(), before + 1);
    }
}

namespace {
struct PictureSink {
    std::mutex mutex;
    std::vector<Bytes> pictures;
    std::vector<std::uint32_t> kinds;
    std::vector<std::uint64_t> times;
    std::vector<std::uint32_t> codes;
    static void on_picture(const KvNetDevicePicture *p, void *user)
    {
        auto *s = static_cast<PictureSink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        const auto *d = static_cast<const std::uint8_t *>(p->data);
        s->pictures.emplace_back(d, d + p->length);
        s->kinds.push_back(p->kind);
        s->times.push_back(p->time);
    }
    static void on_status(uint32_t code, void *user)
    {
        auto *s = static_cast<PictureSink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->codes.push_back(code);
    }
    bool closed()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return !codes.empty() && codes.back() == KvNetMsgRecordPlayClosed;
    }
};

// One picture session from start to its closing status.
void run_picture(Device &dev, const Bytes &request, PictureSink &sink)
{
    KvNetGetPictureParam p{request.data(), PictureSink::on_picture, &sink, PictureSink::on_status};
    void *h = KvNetStartGetPicture(dev.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return sink.closed(); }));
    KvNetStopGetPicture(&h);
}
} // namespace

TEST_F(ToolsTest, device_picture_frames_then_end)
{
    dev.sim.on(277, [](const devsim::Received &msg, devsim::Link &) {
        devsim::Action a = devsim::Action::answer(msg, 0);
        append(a.raw, devsim::frame_packs(devsim::make_frame('I', 1, 1111, pattern(9000, 1), 0, 0, 5)));
        append(a.raw, devsim::frame_packs(devsim::make_frame('I', 2, 2222, pattern(50, 2), 0, 0, 1)));
        append(a.raw, devsim::stream_pack(3, {}));
        return a;
    });
    PictureSink sink;
    ASSERT_NO_FATAL_FAILURE(run_picture(dev, sized_request(48), sink));
    ASSERT_EQ(sink.pictures.size(), 2u);
    EXPECT_EQ(sink.pictures[0], pattern(9000, 1));
    EXPECT_EQ(sink.kinds, (std::vector<std::uint32_t>{5, 1}));
    EXPECT_EQ(sink.times, (std::vector<std::uint64_t>{1111, 2222}));
    EXPECT_EQ(sink.codes, (std::vector<std::uint32_t>{KvNetMsgRecordPlayIFrameEnd, KvNetMsgRecordPlayClosed}));
    const auto req = dev.messages(277);
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(kvnet::get_u32(req[0].payload.data() + 32), dev.conn()->Info().login_value);
}

TEST_F(ToolsTest, device_picture_refusals_raise_their_status_until_the_last_attempt)
{
    const struct {
        std::uint16_t ack;
        std::uint32_t code;
    } rows[] = {{407, KvNetMsgNoPlaybackAuth}, {50, KvNetMsgNoPlaybackAuth}, {68, KvNetMsgNoBandWidth},
                {322, KvNetMsgRecordPlayDevicePlayback}, {325, KvNetMsgRecordPlayHDDFormat},
                {360, KvNetMsgIsModifyHdd}, {409, KvMetMsgPreviewActivateFaile}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.ack);
        EXPECT_EQ(kvnet::picture_refusal_status(row.ack), row.code);
    }
    dev.sim.on(277, [](const devsim::Received &msg, devsim::Link &) { return devsim::Action::answer(msg, 407); });
    PictureSink sink;
    ASSERT_NO_FATAL_FAILURE(run_picture(dev, sized_request(36), sink));
    EXPECT_EQ(sink.codes, (std::vector<std::uint32_t>{KvNetMsgNoPlaybackAuth, KvNetMsgNoPlaybackAuth,
                                                      KvNetMsgRecordPlayClosed}));
    EXPECT_EQ(dev.messages(277).size(), 3u);
}

TEST_F(ToolsTest, device_picture_without_data)
{
    dev.sim.on(277, [](const devsim::Received &msg, devsim::Link &) {
        devsim::Action a = devsim::Action::answer(msg, 0);
        a.raw = devsim::stream_pack(2, {});
        return a;
    });
    PictureSink sink;
    ASSERT_NO_FATAL_FAILURE(run_picture(dev, sized_request(8), sink));
    EXPECT_EQ(sink.codes, (std::vector<std::uint32_t>{KvNetMsgRecordPlayNoData, KvNetMsgRecordPlayClosed}));
}

// ---------------------------------------------------------------------------
// Snapshots.

namespace {
KvNetDevCaptureParam capture_param(std::uint32_t channel, const std::string &path)
{
    KvNetDevCaptureParam p{};
    p.channel = channel;
    std::snprintf(p.path, sizeof p.path, "%s", path.c_str());
    p.request_value = 8;
    return p;
}

void script_capture(devsim::DeviceSim &sim, std::uint16_t ack, const Bytes &picture, bool announce = true)
{
    sim.on(306, [=](const devsim::Received &msg, devsim::Link &) {
        Bytes len(4, 0);
        kvnet::put_u32(len.data(), announce ? std::uint32_t(picture.size()) : 0);
        devsim::Action a = devsim::Action::answer(msg, ack, len);
        if (ack == 0 && announce)
            a.raw = picture;
        return a;
    });
}
} // namespace

TEST_F(ToolsTest, capture_writes_the_devices_picture)
{
    const Bytes picture = pattern(150000, 7);
    script_capture(dev.sim, 0, picture);
    const std::string path = dir.path().toStdString() + "/snap.jpg";
    const KvNetDevCaptureParam p = capture_param(3, path);
    EXPECT_EQ(KvNetCapture(dev.handle, &p), 1);
    EXPECT_EQ(read_all(path), picture);
    const auto req = dev.messages(306);
    ASSERT_EQ(req.size(), 1u);
    ASSERT_EQ(req[0].payload.size(), 20u);
    EXPECT_EQ(kvnet::get_u32(req[0].payload.data()), 20u);
    EXPECT_EQ(kvnet::get_u32(req[0].payload.data() + 4), dev.conn()->Info().login_value);
    EXPECT_EQ(kvnet::get_u32(req[0].payload.data() + 8), 3u);
    EXPECT_EQ(kvnet::get_u64(req[0].payload.data() + 12), 8u);
}

TEST_F(ToolsTest, capture_failures)
{
    const std::string path = dir.path().toStdString() + "/snap.jpg";
    const KvNetDevCaptureParam p = capture_param(0, path);
    const struct {
        const char *name;
        std::uint16_t ack;
        bool announce;
    } rows[] = {{"refused", 12, true}, {"no picture", 0, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        script_capture(dev.sim, row.ack, pattern(100, 1), row.announce);
        EXPECT_EQ(KvNetCapture(dev.handle, &p), 0);
        EXPECT_FALSE(exists(path));
    }
    // A path that cannot be written.
    script_capture(dev.sim, 0, pattern(100, 1));
    const KvNetDevCaptureParam bad = capture_param(0, dir.path().toStdString() + "/no/such/dir/x.jpg");
    EXPECT_EQ(KvNetCapture(dev.handle, &bad), 0);
    EXPECT_EQ(KvNetCapture(nullptr, &p), 0);
    EXPECT_EQ(KvNetCapture(dev.handle, nullptr), 0);
    kvnet::DevConnection idle;
    EXPECT_EQ(KvNetCapture(&idle, &p), 0);
}

// The device's snapshot and a channel's thumbnail onto a disk that cannot
// take them whole (no room left; 4 KiB less than the snapshot): each is
// told as not written and leaves no cut file, and a snapshot of the same
// name from before stays as it was.
TEST_F(ToolsTest, pictures_the_disk_cannot_take_whole_leave_no_cut_file)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString disk = dir.filePath(QStringLiteral("small"));
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL << 20, &error)) << error.toStdString();
    const std::string d = disk.toStdString();
    const std::string thumbs = d + "/thumbs";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(thumbs)));
    const std::string path = d + "/snap.jpg";
    std::ofstream(path) << "earlier";
    const Bytes before = read_all(path);
    const Bytes picture = pattern(150000, 7);
    script_capture(dev.sim, 0, picture);
    dev.sim.on(812, [&](const devsim::Received &msg, devsim::Link &) {
        devsim::Action a = devsim::Action::answer(msg, 0);
        const Bytes png = devsim::make_frame('J', 1, 0, pattern(20000, 4));
        append(a.raw, devsim::stream_pack(5, devsim::channel_thumb_head(std::uint32_t(png.size()), 2)));
        append(a.raw, devsim::frame_packs(png));
        append(a.raw, devsim::stream_pack(3, {}));
        return a;
    });
    for (const qint64 left : {qint64(0), qint64(picture.size()) - 4096}) {
        SCOPED_TRACE(left);
        QFile::remove(disk + QStringLiteral("/.filler"));
        ASSERT_TRUE(kvtest::fillDisk(disk, left));
        const KvNetDevCaptureParam p = capture_param(3, path);
        EXPECT_EQ(KvNetCapture(dev.handle, &p), 0);
        EXPECT_EQ(read_all(path), before);
        if (left == 0) {
            ThumbSink sink;
            const Bytes list = descriptors(1, 40);
            const KvNetChannelThumbnailsParam t = channel_param(list, 1, sink, thumbs.c_str());
            void *h = KvNetStartGetChannelThumbnails(dev.handle, &t);
            ASSERT_NE(h, nullptr);
            ASSERT_TRUE(wait_until([&] { return sink.end_count() == 1; }));
            KvNetStopGetChannelThumbnails(&h);
            const auto res = sink.all();
            ASSERT_EQ(res.size(), 1u);
            EXPECT_EQ(res[0].result, std::uint32_t(KvNetThumbWriteFail));
            EXPECT_EQ(QDir(QString::fromStdString(thumbs)).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
        // Hidden files too: the filler alone beside the snapshot from before.
        EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral(".filler"), QStringLiteral("snap.jpg")}));
    }
}

TEST_F(ToolsTest, async_capture_writes_the_picture_and_stops)
{
    const Bytes picture = pattern(40000, 3);
    script_capture(dev.sim, 0, picture);
    const std::string path = dir.path().toStdString() + "/async.jpg";
    const KvNetDevCaptureParam p = capture_param(1, path);
    void *h = KvNetAsyncCapture(dev.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return read_all(path).size() == picture.size(); }));
    KvNetStopCapture(&h);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(read_all(path), picture);
    KvNetStopCapture(&h);
}

TEST_F(ToolsTest, async_capture_stop_while_the_device_is_silent)
{
    dev.sim.on(306, [](const devsim::Received &, devsim::Link &) { return devsim::Action::silence(); });
    const std::string path = dir.path().toStdString() + "/silent.jpg";
    const KvNetDevCaptureParam p = capture_param(1, path);
    void *h = KvNetAsyncCapture(dev.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(dev.sim.wait_received(1, kvnettest::wait_ms));
    ASSERT_TRUE(wait_until([&] { return !dev.messages(306).empty(); }));
    KvNetStopCapture(&h);
    EXPECT_EQ(h, nullptr);
    EXPECT_FALSE(exists(path));
}

TEST(CaptureHttp, channel_names_and_base64)
{
    EXPECT_EQ(kvnet::capture_channel_name(4, 4), "IP_CH1");
    EXPECT_EQ(kvnet::capture_channel_name(3, 4), "CH4");
    EXPECT_EQ(kvnet::capture_channel_name(9, 0), "CH10");
    const std::string s = "SGVsbG8sIHdvcmxkIQ==";
    const Bytes hello = kvnet::base64_decode_prefix(s);
    EXPECT_EQ(std::string(hello.begin(), hello.end()), "Hello, world!");
    const Bytes cut = kvnet::base64_decode_prefix("QUJD*REVG");
    EXPECT_EQ(std::string(cut.begin(), cut.end()), "ABC");
    EXPECT_TRUE(kvnet::base64_decode_prefix("").empty());
}

namespace {
struct HttpDevice {
    kvnet::DevConnection conn;
    HttpDevice(std::uint16_t port, bool with_cookie, std::uint32_t analog = 4)
    {
        kvnet::login_info info;
        info.protocol = "http";
        info.ip = "127.0.0.1";
        info.port = port;
        if (with_cookie) {
            info.cookie = "session=5f2c";
            info.token = "tok-81";
        }
        info.analog_channel_num = analog;
        info.log_tag = "[127.0.0.1:http]";
        conn.UpdateLoginState(1, &info);
    }
};

std::string quoted(const std::string &s)
{
    Json::Value v(s);
    return Json::writeString(Json::StreamWriterBuilder(), v);
}

std::string screenshot_script(int status, const std::string &body)
{
    return "{\"/API/screenshots/Get\":{\"status\":" + std::to_string(status) + ",\"body\":" + quoted(body) + "}}";
}
} // namespace

TEST(CaptureHttp, screenshot_is_decoded_into_the_file)
{
    QTemporaryDir dir;
    const std::string b64 = QByteArray("\xFF\xD8picture-bytes\xFF\xD9").toBase64().toStdString();
    mediatest::HttpPeer peer(screenshot_script(200, "{\"result\":\"success\",\"data\":{\"img_data\":\"" + b64 + "\"}}"));
    ASSERT_NE(peer.port(), 0);
    HttpDevice dev(peer.port(), true);
    const std::string path = dir.path().toStdString() + "/http.jpg";
    const KvNetDevCaptureParam p = capture_param(4, path);
    EXPECT_EQ(KvNetCapture(&dev.conn, &p), 1);
    const Bytes got = read_all(path);
    EXPECT_EQ(std::string(got.begin(), got.end()), std::string("\xFF\xD8picture-bytes\xFF\xD9"));
    const auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["path"].asString(), "/API/screenshots/Get");
    Json::Value body;
    ASSERT_TRUE(kvnet::parse_json(reqs[0]["body"].asString(), body));
    EXPECT_EQ(body["version"].asString(), "1.0");
    EXPECT_EQ(body["data"]["channel"].asString(), "IP_CH1");
    EXPECT_NE(reqs[0]["body"].asString().find("\n\t"), std::string::npos);
    EXPECT_EQ(reqs[0]["headers"]["X-csrftoken"].asString(), "tok-81");
}

TEST(CaptureHttp, failures_write_nothing)
{
    const struct {
        const char *name;
        int status;
        const char *body;
    } rows[] = {{"unauthorised", 401, "{}"},
                {"empty body", 200, ""},
                {"not json", 200, "<html>"},
                {"no picture", 200, "{\"data\":{}}"},
                {"empty picture", 200, "{\"data\":{\"img_data\":\"\"}}"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        mediatest::HttpPeer peer(screenshot_script(row.status, row.body));
        ASSERT_NE(peer.port(), 0);
        HttpDevice dev(peer.port(), true);
        const std::string path = dir.path().toStdString() + "/http.jpg";
        const KvNetDevCaptureParam p = capture_param(0, path);
        EXPECT_EQ(KvNetCapture(&dev.conn, &p), 0);
        EXPECT_FALSE(exists(path));
    }
}

TEST(CaptureHttp, api_request_keeps_the_reply_unless_status_200_with_body)
{
    const struct {
        const char *name;
        bool cookie;
        int status;
        const char *body;
        bool ok;
        std::size_t sent;
    } rows[] = {{"no cookie", false, 200, "{\"a\":1}", false, 0},
                {"empty body", true, 200, "", false, 1},
                {"401", true, 401, "{\"a\":1}", false, 1},
                {"success", true, 200, "{\"a\":1}", true, 1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        mediatest::HttpPeer peer(screenshot_script(row.status, row.body));
        ASSERT_NE(peer.port(), 0);
        HttpDevice dev(peer.port(), row.cookie);
        kvnet::DevCapture holder(&dev.conn);
        kv::client_info ci;
        ci.target = "/API/screenshots/Get";
        ci.body = "{}";
        std::string reply = "before";
        EXPECT_EQ(holder.HttpAPIRequest(ci, reply), row.ok);
        EXPECT_EQ(reply, row.ok ? std::string(row.body) : std::string("before"));
        EXPECT_EQ(peer.requests().size(), row.sent);
    }
}
