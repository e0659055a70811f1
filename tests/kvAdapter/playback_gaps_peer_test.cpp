// A recorder's recordings played over the network by time: the stream runs
// from one recording into the next, and the player goes through the hole
// between two (40 ms after the last picture before it) while it waits out a
// recording's own slow rate and, when the window listed the recordings, a
// still stretch inside one. The simulated recorder streams scripted
// recordings; the player's renderer keeps, of every picture, when the pacing
// had it due, and the schedule is judged on that, not on how fast the
// machine showed it.
#include "WrapperTestDevice.h"

#include "KvVideoSink.h"
#include "MediaSim.h"
#include "ScriptedRecordings.h"
#include "kv_sdk_wrapper.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using kvwraptest::TextLog;
using kvwraptest::WrapperTestDevice;

constexpr uint64_t kSecond = 1000000;
// The fixture's day: recordings from 10:15:00 on.
constexpr uint64_t kT0 = devsim::fixture_base_time_us;
// A jump is shown one default interval after the picture before.
constexpr uint64_t kJumpUs = 40000;

void on_gap_text(const char *json, void *user)
{
    static_cast<TextLog *>(user)->add(json ? json : "(null)");
}

struct GapCase {
    const char *name;
    std::vector<devsim::ScriptedRecording> recordings;
    bool listed;  // the window hands the player its list of the recordings
    // What the pacing should space each picture from the one before: its
    // time's distance, except at these pictures (index in the stream, from
    // 0), which are due one jump after the one before.
    std::vector<size_t> jumps;
};

void PrintTo(const GapCase &c, std::ostream *os) { *os << c.name; }

class RecordingGaps : public ::testing::TestWithParam<GapCase> {
protected:
    void SetUp() override
    {
        renderers.setKeepPixels(false);
        kv::setVideoRendererFactory(&renderers);
        const std::vector<devsim::Frame> fixture =
            devsim::load_video_fixture(devsim::fixture_path("media_live.h264"), false, 96, 64);
        ASSERT_FALSE(fixture.empty());
        frames = devsim::scripted_recordings(fixture, GetParam().recordings);
        ASSERT_FALSE(frames.empty());
        media.reset(new devsim::MediaDevice(dev.sim()));
        media->script_playback(frames);
        handle = dev.login();
        ASSERT_NE(handle, nullptr) << dev.status().joined();
    }
    void TearDown() override
    {
        if (session)
            kv_stop_playback(session);
        if (media)
            media->stop();
        dev.destroy();
        kv::setVideoRendererFactory(nullptr);
    }
    static uint64_t timeOf(const devsim::Frame &f)
    {
        uint64_t t = 0;
        for (int i = 7; i >= 0; --i)
            t = t << 8 | f[16 + size_t(i)];
        return t;
    }
    // The request of the playback window for the channel's span, with its
    // list of the recordings when it hands it on.
    std::string request() const
    {
        Json::Value r(Json::objectValue);
        r["channel"] = 1;
        r["begin time"] = devsim::recording_time_text(kT0);
        r["end time"] = devsim::recording_time_text(kT0 + 3600 * kSecond);
        if (GetParam().listed) {
            Json::Value list(Json::arrayValue);
            for (const devsim::ScriptedRecording &rec : GetParam().recordings) {
                Json::Value one(Json::objectValue);
                one["begin time"] = devsim::recording_time_text(rec.begin_us);
                // The list gives whole seconds: the recording ends within the second after.
                one["end time"] = devsim::recording_time_text(rec.last_us());
                list.append(one);
            }
            r["recordings"] = list;
        }
        Json::StreamWriterBuilder w;
        w["indentation"] = "";
        return Json::writeString(w, r);
    }
    // The due time of each picture's first drawing, by its time.
    std::map<uint64_t, uint64_t> dueByTime()
    {
        std::map<uint64_t, uint64_t> out;
        for (const auto &p : renderers.pictures())
            out.emplace(p.time_us, p.due_us);
        return out;
    }

    kv::NullVideoRendererFactory renderers;
    WrapperTestDevice dev;
    std::unique_ptr<devsim::MediaDevice> media;
    std::vector<devsim::Frame> frames;
    void *handle = nullptr;
    void *session = nullptr;
    int window = 0;
    std::string json;
    // The session's status texts: it reports until TearDown stops it.
    TextLog log;
};

TEST_P(RecordingGaps, each_picture_is_due_by_its_time_and_a_hole_is_gone_through)
{
    const GapCase &c = GetParam();
    json = request();
    remote_playback_param p{};
    p.device = handle;
    p.json = json.c_str();
    p.window = &window;
    p.status_callback = &on_gap_text;
    p.user = &log;
    session = kv_start_remote_playback(&p);
    ASSERT_NE(session, nullptr);
    // The whole stream at its own pace, holes left out; a slow machine takes longer.
    const uint64_t lastUs = timeOf(frames.back());
    ASSERT_TRUE(kvwraptest::wait_until([&] { return dueByTime().count(lastUs) == 1; },
                                       int((lastUs - timeOf(frames.front())) / 1000) + kvwraptest::wait_ms))
        << dueByTime().size() << " of " << frames.size() << " pictures drawn";
    const std::map<uint64_t, uint64_t> due = dueByTime();
    for (size_t i = 1; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const uint64_t t = timeOf(frames[i]);
        const uint64_t before = timeOf(frames[i - 1]);
        ASSERT_EQ(due.count(t), 1u) << "never drawn";
        ASSERT_NE(due.at(t), 0u) << "not paced";
        const bool jump = std::find(c.jumps.begin(), c.jumps.end(), i) != c.jumps.end();
        EXPECT_EQ(int64_t(due.at(t) - due.at(before)), int64_t(jump ? kJumpUs : t - before))
            << (t - before) / 1000 << " ms after the picture before in the recording";
    }
}

using devsim::ScriptedRecording;

// Ten pictures a second for 2 s, then nothing for 10 s, then the next recording.
const std::vector<ScriptedRecording> kHole = {ScriptedRecording{kT0, 20, 100000},
                                              ScriptedRecording{kT0 + 12 * kSecond, 10, 100000}};
// One picture every 2 s: its own pace, held by every picture.
const std::vector<ScriptedRecording> kHalfFps = {ScriptedRecording{kT0, 4, 2000000}};
// A still scene of 5 s inside one recording of ten pictures a second.
const std::vector<ScriptedRecording> kStill = {ScriptedRecording{kT0, 12, 100000, 5, 5 * kSecond}};
// The hole after a recording at one picture every 2 s.
const std::vector<ScriptedRecording> kHalfFpsThenHole = {ScriptedRecording{kT0, 3, 2000000},
                                                         ScriptedRecording{kT0 + 16 * kSecond, 5, 100000}};

INSTANTIATE_TEST_SUITE_P(
    Recordings, RecordingGaps,
    ::testing::Values(
        // The hole: the first picture of the second recording comes 40 ms
        // after the last one of the first, with the window's list and
        // without (the stream had gone at ten pictures a second).
        GapCase{"hole_of_10s_between_two_listed_recordings", kHole, true, {20}},
        GapCase{"hole_of_10s_without_a_list", kHole, false, {20}},
        GapCase{"recorded_at_0_5_fps_listed", kHalfFps, true, {}},
        GapCase{"recorded_at_0_5_fps_without_a_list", kHalfFps, false, {}},
        GapCase{"hole_after_a_0_5_fps_recording", kHalfFpsThenHole, true, {3}},
        // Inside one listed recording a still stretch keeps its time; with
        // no list it cannot be told from a hole and is gone through.
        GapCase{"still_stretch_of_5s_in_a_listed_recording", kStill, true, {}},
        GapCase{"still_stretch_of_5s_without_a_list", kStill, false, {6}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
