// The simulated recorder's catalogue and timed playback seen through the
// SDK: month and day searches in both callback forms and both messages,
// "no authority", and playback opens timed from the requested begin with
// the file-end event, a logged reopen and a play mode.
#include "RecorderSim.h"
#include "RecordingPictures.h"
#include "remote_playback.h"
#include "media_session_util.h"
#include "query_set.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

// Runs record searches and playbacks through the SDK against a simulated device and compares what
// arrives with what the test put in. A search test fills a RecorderCatalog, installs it on the
// device before login, starts an asynchronous query with a Found as its user pointer, waits for a
// closing or refusing callback and stops the query before it looks at the results. A playback test
// gives a MediaDevice its pictures and timing, plays into a Sink to the end and checks the time,
// type and other values in the head of the frames received.
KV_TEST_ENVIRONMENT(kvnettest::Env);

using namespace mediatest;

namespace {

// Collects the answers of one search. The callbacks are static so that they can be passed as plain
// function pointers, and they find their object through the user pointer, so it must outlive the
// query. The tests read the vectors without the mutex, which relies on the query being finished
// and stopped by then.
struct Found {
    std::mutex mutex;
    std::vector<KvNetRecordMonthDay> days;
    std::vector<KvNetRecordFileEx> files;
    std::atomic<int> ends{0};
    std::atomic<int> denied{0};

    // Takes one day per call; a null record closes the search and is what makes done() true.
    static void on_day(const KvNetRecordMonthDay *r, void *u)
    {
        auto *s = static_cast<Found *>(u);
        std::lock_guard<std::mutex> lock(s->mutex);
        if (r)
            s->days.push_back(*r);
        else
            ++s->ends;
    }
    // Takes all days in one call, so this call is the end as well. A null array or a count of zero
    // adds no day but still counts as the end, which lets a month without recordings finish.
    static void on_days(const KvNetRecordMonthDay *r, int n, void *u)
    {
        auto *s = static_cast<Found *>(u);
        std::lock_guard<std::mutex> lock(s->mutex);
        for (int i = 0; r && i < n; ++i)
            s->days.push_back(r[i]);
        // Counted after the copies: done() reads the counter without the mutex, so an earlier
        // increment could wake the test while the list is still being filled.
        ++s->ends;
    }
    // The one-by-one form delivers the older KvNetRecordFile. It is converted to KvNetRecordFileEx
    // so that the same expectations serve both result forms.
    static void on_file(const void *r, void *u)
    {
        auto *s = static_cast<Found *>(u);
        std::lock_guard<std::mutex> lock(s->mutex);
        if (!r) {
            ++s->ends;
            return;
        }
        KvNetRecordFile old{};
        std::memcpy(&old, r, sizeof old);
        KvNetRecordFileEx f{};
        f.start = old.start;
        f.end = old.end;
        f.record_type = old.record_type;
        f.file_size = old.file_size;
        // The length is that of the destination, so the older structure's text field must be at
        // least as long as the new one.
        std::memcpy(f.new_record_type, old.new_record_type, sizeof f.new_record_type);
        s->files.push_back(f);
    }
    // The array steps by KvNetRecordFileArr, which wraps the file record, so the pointer must be
    // cast to that type and not to the record inside it.
    static void on_files(const void *r, int n, void *u)
    {
        auto *s = static_cast<Found *>(u);
        std::lock_guard<std::mutex> lock(s->mutex);
        const auto *a = static_cast<const KvNetRecordFileArr *>(r);
        for (int i = 0; a && i < n; ++i)
            s->files.push_back(a[i].file);
        ++s->ends;
    }
    static void on_denied(const void *, void *u) { ++static_cast<Found *>(u)->denied; }
    // A refusal also ends the wait, so a search that is unexpectedly denied fails on its results
    // instead of running into the timeout.
    bool done() const { return ends > 0 || denied > 0; }
};

// Channel 1 (0-based 0) has two recordings on 2024-03-05 and one over the
// night into the 6th; channel 2 one on the 20th.
void fill_demo(devsim::RecorderCatalog &c)
{
    // An entry holds start, end, record type, file size and the text of the new record type. The
    // day search checks that 4, 2000 and "md" of the second entry come back unchanged.
    c.add(0, {devsim::utc_seconds(2024, 3, 5, 8, 0), devsim::utc_seconds(2024, 3, 5, 9, 30), 2, 1000, ""});
    c.add(0, {devsim::utc_seconds(2024, 3, 5, 9, 40), devsim::utc_seconds(2024, 3, 5, 11, 0), 4, 2000, "md"});
    // No recording starts on the 6th; this one alone makes the month search list that day.
    c.add(0, {devsim::utc_seconds(2024, 3, 5, 23, 50), devsim::utc_seconds(2024, 3, 6, 0, 10), 1, 300, ""});
    c.add(1, {devsim::utc_seconds(2024, 3, 20, 1, 0), devsim::utc_seconds(2024, 3, 20, 2, 0), 2, 10, ""});
}

// Each bit of the mask is one 0-based channel: 0x1 is channel 0, 0x3 is channels 0 and 1, and 0x8
// is channel 3, which has no recordings. The days are expected in exactly this order.
struct MonthCase {
    const char *name;
    std::uint32_t mask;
    bool array_form;
    std::vector<int> days;
};

class RecorderMonthTest : public ::testing::TestWithParam<MonthCase> {};

TEST_P(RecorderMonthTest, answers_the_days_of_the_checked_channels)
{
    const MonthCase c = GetParam();
    Device d;
    devsim::RecorderCatalog cat;
        fill_demo(cat);
    cat.install(d.sim);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Found f;
    KvNetQueryRecordFileByMonthParam q{};
    q.channel_mask[0] = c.mask;
    // With all bits set no record type is filtered out, so the demo recordings of types 1, 2 and 4
    // are all found.
    q.record_type = 0xFFFFFFFFu;
    q.start = KvNetRecordTime{2024, 3, 1, 0, 0, 0, 0};
    q.user = &f;
    // Just one callback is set and the other stays null from the initialisation, so each case
    // exercises one answer form.
    if (c.array_form)
        q.array_callback = &Found::on_days;
    else
        q.day_callback = &Found::on_day;
    void *h = KvNetAsyncQueryRecordFileByMonthV1(d.handle, &q);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return f.done(); }));
    KvNetAsyncQueryRecordFileStopV1(d.handle, h);
    std::vector<int> days;
    for (const auto &x : f.days) {
        days.push_back(x.day);
        EXPECT_EQ(x.year, 2024);
        EXPECT_EQ(x.month, 3);
    }
    // Comparing whole vectors also catches repeats: three recordings touch the 5th, yet the day
    // may appear only once.
    EXPECT_EQ(days, c.days);
}

INSTANTIATE_TEST_SUITE_P(Catalog, RecorderMonthTest,
                         ::testing::Values(MonthCase{"channel_1", 0x1, false, {5, 6}},
                                           MonthCase{"channel_2_array", 0x2, true, {20}},
                                           MonthCase{"both", 0x3, false, {5, 6, 20}},
                                           MonthCase{"none_recorded", 0x8, true, {}}),
                         [](const ::testing::TestParamInfo<MonthCase> &i) { return std::string(i.param.name); });

TEST(RecorderDay, answers_the_recordings_of_the_day_in_both_messages)
{
    for (const int form : {1, 5}) {
        Device d;
        devsim::RecorderCatalog cat;
        fill_demo(cat);
        cat.install(d.sim);
        ASSERT_TRUE(d.login(LinkForm::Sealed));
        Found f;
        KvNetQueryRecordFileByDayParam q{};
        q.channel = 0;
        q.record_type = 0xFFFFFFFFu;
        q.start = KvNetRecordTime{2024, 3, 5, 0, 0, 0, 0};
        q.end = KvNetRecordTime{2024, 3, 5, 23, 59, 59, 0};
        q.result_form = form;
        // The callback field is an untyped pointer, so the compiler cannot check the signature.
        // Form 1 must go with the per-file function and form 5 with the array function.
        q.callback = form == 1 ? reinterpret_cast<void *>(&Found::on_file) : reinterpret_cast<void *>(&Found::on_files);
        q.user = &f;
        void *h = KvNetAsyncQueryRecordFileByDayV1(d.handle, &q);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(wait_until([&] { return f.done(); }));
        KvNetAsyncQueryRecordFileStopV1(d.handle, h);
        ASSERT_EQ(f.files.size(), 3u) << "form " << form;
        EXPECT_EQ(f.files[0].start.hour, 8);
        EXPECT_EQ(f.files[0].end.minute, 30);
        EXPECT_EQ(f.files[1].record_type, 4u);
        EXPECT_EQ(f.files[1].file_size, 2000u);
        EXPECT_EQ(std::string(f.files[1].new_record_type), "md");
        EXPECT_EQ(f.files[2].end.day, 6); // the night's recording reaches into the next day
        // The result form also selects the message sent to the device; exactly one of the matching
        // kind must have arrived.
        EXPECT_EQ(d.messages(form == 1 ? kvnet::main_record_query : kvnet::main_record_query_new).size(), 1u);
    }
}

// A day search of channel 0 over the whole demo day, answered into `f`.
KvNetQueryRecordFileByDayParam demo_day_query(Found &f, int form)
{
    // Zero initialisation leaves smart_search off and the region empty, so a caller has to switch
    // on the smart search itself.
    KvNetQueryRecordFileByDayParam q{};
    q.channel = 0;
    q.record_type = 0xFFFFFFFFu;
    q.start = KvNetRecordTime{2024, 3, 5, 0, 0, 0, 0};
    q.end = KvNetRecordTime{2024, 3, 5, 23, 59, 59, 0};
    q.result_form = form;
    q.callback = form == 1 ? reinterpret_cast<void *>(&Found::on_file) : reinterpret_cast<void *>(&Found::on_files);
    q.user = &f;
    return q;
}

// A smart day search carries its region to the device, which logs it and
// answers only the motion hits whose area meets it (never the recordings).
TEST(RecorderDay, smart_search_logs_the_region_and_answers_the_hits_it_meets)
{
    struct Case {
        const char *name;
        std::vector<std::pair<int, std::uint32_t>> words; // region word, value
        std::vector<int> hit_minutes;                      // minute of 09:xx / 10:xx of each hit found
    };
    const std::uint32_t all = 0xFFFFFFFFu;
    std::vector<std::pair<int, std::uint32_t>> whole;
    for (int i = 0; i < 18; ++i)
        whole.push_back({i, all});
    // A word is one row of the picture and a bit one of its 22 cells, with rows in words 0 to 14.
    // Bit 0 of word 0 meets only the hit at minute 45, bit 21 of word 14 only the one at minute
    // 10. 0x3FFFFE sets bits 1 to 21, so it misses the first cell and finds nothing.
    const Case cases[] = {
        {"whole picture", whole, {45, 10}},
        {"top-left cell", {{0, 1u}}, {45}},
        {"bottom-right cell", {{14, 1u << 21}}, {10}},
        {"top row but not its first cell", {{0, 0x3FFFFEu}}, {}},
        {"unused words only", {{15, all}, {16, all}, {17, all}}, {}},
    };
    for (const int form : {1, 5}) {
        for (const Case &c : cases) {
            // A new device and catalogue for each case keep the region log at one entry, which the
            // size check below depends on.
            Device d;
            devsim::RecorderCatalog cat;
            cat.add_demo_day(1);
            cat.add_demo_smart_hits(1);
            cat.install(d.sim);
            ASSERT_TRUE(d.login(LinkForm::Sealed));
            Found f;
            KvNetQueryRecordFileByDayParam q = demo_day_query(f, form);
            q.smart_search = 1;
            for (const auto &w : c.words)
                q.smart_region[w.first] = w.second;
            void *h = KvNetAsyncQueryRecordFileByDayV1(d.handle, &q);
            ASSERT_NE(h, nullptr);
            ASSERT_TRUE(wait_until([&] { return f.done(); })) << c.name;
            KvNetAsyncQueryRecordFileStopV1(d.handle, h);
            std::vector<int> minutes;
            for (const auto &x : f.files)
                minutes.push_back(x.start.minute);
            EXPECT_EQ(minutes, c.hit_minutes) << c.name << " form " << form;
            const auto logged = cat.smart_regions();
            ASSERT_EQ(logged.size(), 1u) << c.name;
            // Starts as all zeros, so the comparison also demands that words the case did not set
            // reach the device as zero.
            devsim::SmartRegion want{};
            for (const auto &w : c.words)
                want[std::size_t(w.first)] = w.second;
            EXPECT_EQ(logged[0], want) << c.name << " form " << form;
        }
    }
}

// A plain day search is not logged as a smart one and finds the recordings.
TEST(RecorderDay, plain_search_ignores_the_smart_hits)
{
    Device d;
    devsim::RecorderCatalog cat;
    cat.add_demo_day(1);
    cat.add_demo_smart_hits(1);
    cat.install(d.sim);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Found f;
    KvNetQueryRecordFileByDayParam q = demo_day_query(f, 5);
    q.smart_region[0] = 1u; // without the flag the region means nothing
    void *h = KvNetAsyncQueryRecordFileByDayV1(d.handle, &q);
    ASSERT_TRUE(wait_until([&] { return f.done(); }));
    KvNetAsyncQueryRecordFileStopV1(d.handle, h);
    ASSERT_EQ(f.files.size(), 2u);
    EXPECT_EQ(f.files[0].start.hour, 8);
    EXPECT_EQ(f.files[1].start.minute, 40);
    EXPECT_TRUE(cat.smart_regions().empty());
}

TEST(RecorderDay, no_authority_reaches_the_refusal_callback)
{
    Device d;
    devsim::RecorderCatalog cat;
        fill_demo(cat);
    cat.set_no_authority(true);
    cat.install(d.sim);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Found f;
    KvNetQueryRecordFileByMonthParam q{};
    q.channel_mask[0] = 1;
    q.start = KvNetRecordTime{2024, 3, 1, 0, 0, 0, 0};
    q.day_callback = &Found::on_day;
    q.no_permission_callback = &Found::on_denied;
    q.user = &f;
    void *h = KvNetAsyncQueryRecordFileByMonthV1(d.handle, &q);
    // Waits for the refusal itself and not for done(), because an ordinary empty end of the search
    // must not pass this test.
    ASSERT_TRUE(wait_until([&] { return f.denied > 0; }));
    KvNetAsyncQueryRecordFileStopV1(d.handle, h);
    EXPECT_TRUE(f.days.empty());
}

TEST(RecorderPlayback, frames_are_timed_from_the_requested_begin_and_end_with_the_file_end)
{
    Device d;
    devsim::MediaDevice media(d.sim);
    const auto all = devsim::load_video_fixture(devsim::fixture_path("playback_25fps.h264"), false, 320, 240);
    // The later numbers rest on this length: 50 pictures at 40000 microseconds make a loop of two
    // seconds.
    ASSERT_EQ(all.size(), 50u);
    media.script_playback(all);
    media.set_playback_timing(40000, 0);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink s;
    // Three seconds: one and a half loops.
    KvNetRecordPlayParamEx p = play_span(s, 0, {2024, 3, 5, 9, 45, 0, 0}, {2024, 3, 5, 9, 45, 3, 0});
    p.record_type = 0xFF;
    void *h = nullptr;
    // A fatal assertion inside a helper only leaves the helper; this wrapper also ends the test,
    // so the frames of a failed run are not examined.
    ASSERT_NO_FATAL_FAILURE(play_to_the_end(d, p, s, h));
    const std::vector<Frame> got = s.frame_list();
    ASSERT_EQ(got.size(), 75u);
    const std::uint64_t begin_us = std::uint64_t(devsim::utc_seconds(2024, 3, 5, 9, 45)) * 1000000;
    // The frame head carries the time in microseconds at byte 16 and a number counting from 1 at
    // byte 8. Both run on across the loop: picture 50 is the first of the fixture again, but is
    // stamped begin plus 2000000 and numbered 51.
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(kvnet::get_u64(got[i].data() + 16), begin_us + i * 40000) << i;
        EXPECT_EQ(kvnet::get_u32(got[i].data() + 8), i + 1);
    }
    EXPECT_EQ(got[50][4], 'I'); // the loop starts again at the key picture
    const auto opens = media.playback_opens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].begin_s, devsim::utc_seconds(2024, 3, 5, 9, 45));
    EXPECT_EQ(opens[0].mode, 0);
    KvNetStopRecordPlay(&h);
    EXPECT_TRUE(wait_until([&] { return media.open_playback_links() == 0; }));
    media.stop();
}

TEST(RecorderPlayback, open_log_keeps_the_play_mode_of_the_link)
{
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_playback(devsim::load_video_fixture(devsim::fixture_path("playback_25fps.h264"), false, 320, 240));
    media.set_playback_timing(40000, 0, 4);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink s;
    KvNetRecordPlayParamEx p = play_span(s, 0, {2024, 3, 5, 10, 0, 0, 0}, {2024, 3, 5, 11, 0, 0, 0});
    p.play_mode = 1;
    void *h = nullptr;
    ASSERT_NO_FATAL_FAILURE(play_to_the_end(d, p, s, h));
    const std::vector<Frame> got = s.frame_list();
    // Mode 1 delivers key pictures only. The fixture has two of them per loop, so frames 0 and 2
    // are the same picture one loop apart, and their times keep the full 50 x 40000 = 2000000
    // microseconds although the pictures between were left out.
    ASSERT_EQ(got.size(), 4u);
    for (const Frame &f : got)
        EXPECT_EQ(f[4], 'I');
    // Key pictures of consecutive loops lie one fixture length (50 pictures) apart.
    EXPECT_EQ(kvnet::get_u64(got[2].data() + 16) - kvnet::get_u64(got[0].data() + 16), 2000000u);
    KvNetStopRecordPlay(&h);
    const auto opens = media.playback_opens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].mode, 1);
    media.stop();
}

// The clock a decoded grey picture shows, read back dot by dot with the
// simulator's own 5 x 7 font; wrong dots are counted.
int clock_misreads(const std::string &grey, int width, int height, std::size_t index, const std::string &want)
{
    const devsim::ClockPlace at = devsim::recording_clock_place(width, height);
    // Grey output has one byte per pixel and no padding, so picture n starts at n x width x
    // height. The caller must make sure that the buffer holds that picture.
    const std::size_t base = index * std::size_t(width) * std::size_t(height);
    int wrong = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const std::uint8_t *rows = devsim::clock_glyph(want[i]);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c) {
                // A character takes six dots, five for the glyph and one as a gap, and the sample
                // is taken at the middle of a dot, where coding blur matters least. Column 2 of
                // the second character lies at at.x + 8 dots + half a dot.
                const int x = at.x + (int(i) * 6 + c) * at.dot + at.dot / 2;
                const int y = at.y + r * at.dot + at.dot / 2;
                // The cast matters where char is signed: a bright pixel of 200 would read as -56
                // and count as dark.
                const bool lit = std::uint8_t(grey[base + std::size_t(y) * std::size_t(width) + std::size_t(x)]) > 128;
                // Bit 4 of a glyph row is its leftmost dot, hence 0x10 shifted right by the
                // column.
                wrong += lit != ((rows[r] & (0x10 >> c)) != 0);
            }
    }
    return wrong;
}

// A recorder plays each recording as long as its index says and goes on at
// the next one within the asked span; every picture is made at the live
// size for its own time, and the clock it shows is that time.
TEST(RecorderPlayback, recordings_play_their_indexed_length_showing_their_own_clock)
{
    constexpr int width = 640;
    constexpr int height = 360;
    Device d;
    devsim::MediaDevice media(d.sim);
    devsim::RecorderCatalog catalog;
    // The two recordings last two seconds and one second with an eight-second gap between them,
    // and the span asked for below starts a minute before the first. Playback must skip both empty
    // stretches.
    catalog.add(0, {devsim::utc_seconds(2024, 3, 5, 9, 45, 0), devsim::utc_seconds(2024, 3, 5, 9, 45, 2), 2, 10, ""});
    catalog.add(0, {devsim::utc_seconds(2024, 3, 5, 9, 45, 10), devsim::utc_seconds(2024, 3, 5, 9, 45, 11), 4, 10, ""});
    media.script_playback({});
    media.set_playback_timing(40000, 0);
    media.set_playback_pictures(devsim::recording_picture_sources(width, height, 25), 25);
    // Both lookups hold the catalogue by reference, so it has to stay alive while the device can
    // still play.
    media.set_playback_start([&](std::uint32_t ch, std::int64_t s) { return catalog.first_recorded_at(ch, s); });
    media.set_playback_end([&](std::uint32_t ch, std::int64_t s) { return catalog.recording_end_at(ch, s); });
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink s;
    KvNetRecordPlayParamEx p = play_span(s, 0, {2024, 3, 5, 9, 44, 0, 0}, {2024, 3, 5, 9, 50, 0, 0});
    p.record_type = 0xFF;
    void *h = nullptr;
    ASSERT_NO_FATAL_FAILURE(play_to_the_end(d, p, s, h));
    const std::vector<Frame> got = s.frame_list();
    ASSERT_EQ(got.size(), 75u); // two seconds, then one
    const std::uint64_t first_us = std::uint64_t(devsim::utc_seconds(2024, 3, 5, 9, 45, 0)) * 1000000;
    const std::uint64_t second_us = std::uint64_t(devsim::utc_seconds(2024, 3, 5, 9, 45, 10)) * 1000000;
    const std::string annexb = ::testing::TempDir() + "recorded_pictures.h264";
    {
        // The inner block closes the stream, so the whole file is written before ffmpeg opens it.
        std::ofstream out(annexb, std::ios::binary);
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Times follow the recordings and not the frame count: frame 49 is at 09:45:01.96 and
            // frame 50 jumps to 09:45:10.
            const std::uint64_t want = i < 50 ? first_us + i * 40000 : second_us + (i - 50) * 40000;
            EXPECT_EQ(kvnet::get_u64(got[i].data() + 16), want) << i;
            EXPECT_EQ(got[i][4], i % 25 == 0 ? 'I' : 'P') << i;
            EXPECT_EQ(kvnet::get_u16(got[i].data() + 32), width);
            EXPECT_EQ(kvnet::get_u16(got[i].data() + 34), height);
            out.write(reinterpret_cast<const char *>(got[i].data() + kvnet::frame_head_size),
                      std::streamsize(got[i].size() - kvnet::frame_head_size));
        }
    }
    KvNetStopRecordPlay(&h);
    media.stop();

    // ffmpeg decodes every picture; the clock of each reads its own second.
    const std::string cmd = "ffmpeg -nostdin -v error -f h264 -i " + annexb + " -f rawvideo -pix_fmt gray - 2>/dev/null";
    std::string grey;
    // If the pipe cannot be opened, the buffer stays empty and the size check below fails the
    // test.
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        char buf[65536];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
            grey.append(buf, n);
        pclose(pipe);
    }
    // 75 pictures of 640 x 360 are 17280000 bytes. An exact match shows that no picture was lost
    // in decoding and keeps the pixel lookups below inside the buffer.
    ASSERT_EQ(grey.size(), got.size() * std::size_t(width) * std::size_t(height));
    struct Seen {
        std::size_t index;
        const char *clock;
    };
    // These are the first and last pictures of each recorded second: at 25 per second, picture 24
    // still shows :00 and picture 25 already :01.
    for (const Seen &c : {Seen{0, "2024-03-05 09:45:00"}, Seen{24, "2024-03-05 09:45:00"},
                          Seen{25, "2024-03-05 09:45:01"}, Seen{49, "2024-03-05 09:45:01"},
                          Seen{50, "2024-03-05 09:45:10"}, Seen{74, "2024-03-05 09:45:10"}})
        EXPECT_EQ(clock_misreads(grey, width, height, c.index, c.clock), 0) << c.index << " " << c.clock;
    // The picture moves between seconds, and no earlier picture comes again.
    EXPECT_NE(grey.substr(0, std::size_t(width) * 100), grey.substr(std::size_t(width) * height * 25, std::size_t(width) * 100));
}

} // namespace
