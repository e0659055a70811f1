#include "OtherWritersTable.h"

#include "KvDecimalText.h"
#include "KvTestSupport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>

namespace otherwriters {

namespace {

const std::string kX264 = " -c:v libx264 -pix_fmt yuv420p -qp 20";
const std::string kNoB = " -bf 0";
const std::string kWithB = " -x264-params bframes=2:b-adapt=0";
const std::string kX265 = " -c:v libx265 -pix_fmt yuv420p -preset ultrafast -qp 20";
const std::string kFragmented = " -movflags frag_keyframe+empty_moov+default_base_moof";
// A second input: some seconds of a tone at 8 kHz.
const std::string kSound = " -f lavfi -t 3 -i sine=frequency=440:sample_rate=8000";
const std::string kKey15 = " -g 15";

constexpr int kWidth = 160;
constexpr int kHeight = 96;
// The frame number is drawn as a row of blocks at the top of each picture
// (playtest::numberedSource; 10 bits: pictures 0 to 1023, then again from 0).
// Player message: the file's end was reached.
constexpr unsigned kMsgEnd = 11;
// Pictures looked at after a seek.
constexpr size_t kPicturesAfterSeek = 2;

// ---- The matrix ----

struct Container {
    const char *name;
    const char *ext;
    std::string muxer;
    bool avi;
};
const Container kAvi{"avi", ".avi", "", true};
const Container kMp4{"mp4", ".mp4", "", false};
const Container kFmp4{"fmp4", ".mp4", kFragmented, false};

struct Codec {
    const char *name;
    std::string args;
    bool bframes;
};
std::vector<Codec> codecs(const Container &c)
{
    const std::string hevcTag = c.avi ? " -tag:v HEVC" : " -tag:v hvc1";
    return {
        {"h264", kX264 + kNoB + kKey15, false},
        {"h264_bframes", kX264 + kWithB + kKey15, true},
        {"h265", kX265 + " -x265-params keyint=15:bframes=0:log-level=error" + hevcTag, false},
        {"h265_bframes", kX265 + " -x265-params keyint=15:bframes=2:b-adapt=0:log-level=error" + hevcTag, true},
        {"mjpeg", " -c:v mjpeg -q:v 3", false},
    };
}

struct Sound {
    const char *name;
    std::string args; // empty: no sound
};
std::vector<Sound> sounds(const Container &c)
{
    std::vector<Sound> s = {{"", ""}, {"aac", " -c:a aac"}, {"mp3", " -c:a libmp3lame -ar 16000"}};
    if (c.avi) {
        // G.711 and plain PCM: AVI holds them, ffmpeg's MP4 writer does not.
        s.push_back({"alaw", " -c:a pcm_alaw"});
        s.push_back({"pcm", " -c:a pcm_s16le"});
    }
    return s;
}

std::string joined(const std::string &a, const std::string &b) { return b.empty() ? a : a + "_" + b; }

WriterRow row(std::string name, std::string file, std::string make)
{
    WriterRow r;
    r.name = std::move(name);
    r.file = std::move(file);
    r.fps = "25";
    r.make = std::move(make);
    return r;
}

// The file made so far (as OUT.src.mp4), copied by ffmpeg into OUT with
// these input options.
std::string thenCopied(const std::string &input = "")
{
    return " OUT.src.mp4 && ffmpeg -nostdin -v error -y" + input + " -i OUT.src.mp4 -c copy";
}

// A row whose pictures come at another rate than 25 a second.
WriterRow rated(std::string name, std::string file, std::string make, std::string fps, double interval_s)
{
    WriterRow r = row(std::move(name), std::move(file), std::move(make));
    r.fps = std::move(fps);
    r.interval_s = interval_s;
    return r;
}

// Every codec with every sound the container holds.
std::vector<WriterRow> codecsAndSounds(const Container &c)
{
    std::vector<WriterRow> out;
    for (const Codec &v : codecs(c)) {
        for (const Sound &a : sounds(c)) {
            // An AVI keeps no presentation times; ffmpeg's writer pads a
            // B-frame stream beside AAC (whose first samples come before
            // 0) with empty chunks, which ffmpeg and the player date apart:
            // no reference for that pair.
            if (c.avi && v.bframes && a.args == " -c:a aac")
                continue;
            const std::string name = joined(joined(c.name, v.name), a.name);
            const std::string input = a.args.empty() ? "SRC" : "SRC" + kSound + " -map 0:v -map 1:a";
            WriterRow r = row(name, name + c.ext, input + " -frames:v 30" + v.args + a.args + c.muxer);
            // ffmpeg dates the pictures of an AVI with B-frames by their
            // decode times, the reorder delay later.
            if (c.avi && v.bframes)
                r.ffmpeg_later_s = 2 * r.interval_s;
            out.push_back(r);
        }
    }
    return out;
}

const std::string kH264 = kX264 + kNoB + kKey15;
const std::string kV30 = "SRC -frames:v 30";

// Cuts OUT three bytes into the data of its 21st picture (a copy broken
// off, a card pulled, a writer killed): 20 pictures whole, one in part.
const std::string kCutAtPicture20 = "truncate -s $(( $(ffprobe -v error -select_streams v:0 -show_entries packet=pos"
                                    " -of csv=p=0 OUT | sed -n 21p) + 3 )) OUT";

// Layout options every container takes.
void commonLayouts(const Container &c, std::vector<WriterRow> &out)
{
    const std::string n = c.name;
    // Cameras and phones name their files in capitals.
    std::string upper = n + "_NAMED_IN_CAPITALS";
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    std::string upperExt = c.ext;
    std::transform(upperExt.begin(), upperExt.end(), upperExt.begin(), ::toupper);
    out.push_back(row(n + "_named_in_capitals", upper + upperExt, kV30 + kH264 + c.muxer));
    out.push_back(rated(n + "_h264_29_97fps_key_every_2_002s", n + "_2997" + c.ext,
                        "SRC -frames:v 75" + kX264 + kNoB + " -g 60 -keyint_min 60 -sc_threshold 0" + c.muxer,
                        "30000/1001", 1001.0 / 30000));
    // A clip cut from a stream: its first key frame a minute in (packet
    // 1500 at 25 a second), the predicted pictures before it undecodable
    // (their key frame dropped).
    {
        WriterRow r = row(n + "_first_key_frame_at_packet_1500", n + "_late_key" + c.ext,
                          "SRC -frames:v 1530" + kX264 + kNoB
                              + " -g 1500 -keyint_min 1500 -sc_threshold 0 -bsf:v \"noise=drop='eq(n\\,0)'\""
                              + c.muxer);
        r.source_s = 62;
        out.push_back(r);
    }
    // Of two video streams the file's main one (first, larger, the default):
    // not the small sub-stream behind it.
    out.push_back(row(n + "_two_video_streams", n + "_two_videos" + c.ext,
                      "SRC -f lavfi -t 13 -i color=c=black:s=80x48:r=25 -map 0:v -map 1:v -frames:v 30" + kH264
                          + c.muxer));
    // Files the player cannot play, refused with the reader's reason.
    const auto refused = [&](const std::string &name, const std::string &file, const std::string &make,
                             const char *why) {
        WriterRow r = row(n + name, n + file + c.ext, make + c.muxer);
        r.refused = true;
        r.refusal = why;
        out.push_back(r);
    };
    refused("_sound_only_refused", "_sound_only", kSound.substr(1) + " -c:a aac", "no video stream");
    refused("_mpeg4_part2_refused", "_mpeg4", "SRC -frames:v 25 -c:v mpeg4", "video codec mpeg4 cannot be played");
    // The fragmented reader takes the fragments' sample flags for key
    // frames and decodes nothing at open: a fragmented file whose key
    // frames hold no key picture is not refused there (left open).
    if (c.muxer != kFragmented)
        refused("_without_key_frames_refused", "_nokey", kV30 + kH264 + " -bsf:v 'filter_units=remove_types=5|6'",
                "no picture can be decoded");
}

// Timed text before the video, or between the video and the sound.
void textLayouts(const Container &c, std::vector<WriterRow> &out)
{
    const std::string n = c.name;
    out.push_back(row(n + "_text_track_first", n + "_text_first" + c.ext,
                      "-i SUBS SRC -map 0:s -map 1:v -frames:v 30 -c:s mov_text" + kH264 + c.muxer));
    out.push_back(row(n + "_text_track_between_video_and_sound", n + "_text_between" + c.ext,
                      "SRC" + kSound + " -i SUBS -map 0:v -map 2:s -map 1:a -frames:v 30 -c:s mov_text -c:a aac"
                          + kH264 + c.muxer));
}

// Turned by the file's display matrix (ffmpeg writes one from a "rotate"
// tag when it copies a stream): a tag of r degrees asks for (360 - r)
// degrees clockwise.
void turnLayouts(const Container &c, std::vector<WriterRow> &out, std::initializer_list<int> degrees)
{
    for (const int d : degrees) {
        WriterRow r = row(std::string(c.name) + "_display_matrix_" + std::to_string(d), std::string(c.name) + "_turned_"
                              + std::to_string(d) + c.ext,
                          kV30 + kH264 + thenCopied() + " -metadata:s:v:0 rotate="
                              + std::to_string(d) + c.muxer);
        r.turns = (4 - d / 90) % 4;
        out.push_back(r);
    }
}

std::vector<WriterRow> mp4Layouts()
{
    std::vector<WriterRow> out;
    commonLayouts(kMp4, out);
    textLayouts(kMp4, out);
    turnLayouts(kMp4, out, {90, 180, 270});
    const std::string key10s = " -g 100 -keyint_min 100 -sc_threshold 0";
    out.push_back(rated("mp4_h264_10fps_key_every_10s", "mp4_10fps_key10.mp4", "SRC -frames:v 110" + kX264 + kNoB + key10s,
                        "10", 0.1));
    out.push_back(rated("mp4_h264_0_5fps", "mp4_half.mp4", "SRC -frames:v 6" + kX264 + kNoB + " -g 5", "1/2", 2.0));
    out.push_back(row("mp4_sound_first", "mp4_aac_first.mp4",
                      "SRC" + kSound + " -map 1:a -map 0:v -frames:v 30" + kH264 + " -c:a aac"));
    out.push_back(row("mp4_from_an_hour", "mp4_hour.mp4", kV30 + kX264 + kWithB + kKey15 + " -output_ts_offset 3600"));
    out.push_back(row("mp4_starting_before_0", "mp4_negative.mp4",
                      kV30 + kH264 + " -output_ts_offset -1 -avoid_negative_ts disabled"));
    out.push_back(row("mp4_cut_with_an_edit_list", "mp4_cut.mp4",
                      kV30 + kH264 + thenCopied(" -ss 0.3")));
    // Cut short (a copy broken off, a card pulled): its index at its start
    // promises the whole length; the range is what lies on disk.
    {
        WriterRow r = row("mp4_cut_short", "mp4_cut_short.mp4", kV30 + kH264 + " -movflags +faststart");
        r.after = kCutAtPicture20;
        out.push_back(r);
    }
    // Matroska under an MP4 name: libavformat reads it by its content.
    out.push_back(row("mkv_named_mp4", "mkv_named.mp4", "SRC -frames:v 30" + kH264 + " -f matroska"));
    // Containers the player does not take (only the private format, AVI and
    // MP4): the private format's reader refuses them.
    for (const char *ext : {"mkv", "ts"}) {
        WriterRow r = row(std::string(ext) + "_refused", std::string(ext) + "_h264." + ext, "SRC -frames:v 25" + kH264);
        r.refused = true;
        out.push_back(r);
    }
    return out;
}

std::vector<WriterRow> fragmentedLayouts()
{
    std::vector<WriterRow> out;
    commonLayouts(kFmp4, out);
    textLayouts(kFmp4, out);
    turnLayouts(kFmp4, out, {90});
    out.push_back(row("fmp4_from_an_hour", "fmp4_hour.mp4", kV30 + kH264 + " -output_ts_offset 3600" + kFragmented));
    out.push_back(row("fmp4_h264_bframes_negative_offsets", "fmp4_negcts.mp4",
                      kV30 + kX264 + kWithB + kKey15 + kFragmented + "+negative_cts_offsets"));
    // ffmpeg's fragments with a movie box written late (and its HLS init
    // segments) keep an edit list: a B-frame stream's reorder delay taken
    // back, or a cut copy's frames before the cut.
    const std::string delayed = " -movflags frag_keyframe+delay_moov+default_base_moof";
    out.push_back(row("fmp4_bframes_with_an_edit_list", "fmp4_delay_moov.mp4",
                      kV30 + kX264 + kWithB + kKey15 + thenCopied() + delayed));
    out.push_back(row("fmp4_cut_with_an_edit_list", "fmp4_cut.mp4",
                      kV30 + kH264 + thenCopied(" -ss 0.5") + delayed));
    // A power cut or a killed writer inside the last fragment.
    {
        WriterRow r = row("fmp4_cut_inside_its_last_fragment", "fmp4_cut_last.mp4", kV30 + kH264 + kFragmented);
        r.after = kCutAtPicture20;
        out.push_back(r);
    }
    return out;
}

std::vector<WriterRow> aviLayouts()
{
    std::vector<WriterRow> out;
    commonLayouts(kAvi, out);
    out.push_back(rated("avi_h264_10fps", "avi_h264_10.avi", "SRC -frames:v 20" + kX264 + kNoB + " -g 10", "10", 0.1));
    out.push_back(rated("avi_h264_0_5fps", "avi_half.avi", "SRC -frames:v 6" + kX264 + kNoB + " -g 5", "1/2", 2.0));
    // AAC's priming puts its first chunk before the first picture's; a
    // sound numbered 0 comes first throughout.
    out.push_back(row("avi_alaw_as_stream_0", "avi_alaw0.avi",
                      "SRC" + kSound + " -map 1:a -map 0:v -frames:v 30" + kH264 + " -c:a pcm_alaw"));
    out.push_back(row("avi_h264_mulaw", "avi_mulaw.avi",
                      "SRC" + kSound + " -map 0:v -map 1:a -frames:v 30" + kH264 + " -c:a pcm_mulaw"));
    {
        WriterRow r = row("avi_copied_from_an_mp4_with_bframes", "avi_copy_bf.avi",
                          kV30 + kX264 + kWithB + kKey15 + thenCopied());
        r.ffmpeg_later_s = 2 * 0.04;
        out.push_back(r);
    }
    // The parameter sets in the stream header alone, none before the key frames.
    out.push_back(row("avi_h264_parameter_sets_in_the_header", "avi_global_header.avi",
                      kV30 + kH264 + " -flags +global_header"));
    return out;
}

// ---- Reading the pictures ----

int turnedWidth(int turns) { return turns % 2 ? kHeight : kWidth; }
int turnedHeight(int turns) { return turns % 2 ? kWidth : kHeight; }

std::string quoted(const std::string &path) { return "'" + path + "'"; }

// ffprobe's start and duration of the file, in seconds.
void ffprobeRange(const std::string &path, double &start, double &duration)
{
    const std::string out =
        rectest::run("ffprobe -v error -show_entries format=start_time,duration -of default=nw=1 " + quoted(path));
    const size_t s = out.find("start_time=");
    const size_t d = out.find("duration=");
    start = s == std::string::npos ? 0 : kvtext::read_decimal(out.c_str() + s + 11).value;
    duration = d == std::string::npos ? 0 : kvtext::read_decimal(out.c_str() + d + 9).value;
}

// The encode type under which the player decodes the sound ffmpeg and
// ffplay play (the file's default sound), by the codec ffprobe names; -1
// when it is none the player decodes.
int soundTypeByFfprobe(const std::string &path)
{
    const std::string codec = rectest::codecName(path, "a");
    if (codec.find("aac") == 0)
        return 10;
    if (codec.find("pcm_alaw") == 0)
        return 1;
    if (codec.find("pcm_mulaw") == 0)
        return 2;
    if (codec.find("pcm_s16le") == 0)
        return 0;
    return -1;
}

int soundRateByFfprobe(const std::string &path)
{
    const std::string out = rectest::run("ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate "
                                         "-of csv=p=0 "
                                         + quoted(path));
    return out.empty() ? 0 : std::atoi(out.c_str());
}

// The encode types of the sound frames the file's reader hands on.
std::set<int> soundTypesRead(const std::string &path)
{
    std::set<int> types;
    std::unique_ptr<CBaseRecordFile> rf = CBaseRecordFile::CreateForPath(path.c_str());
    if (!rf || rf->Open(path.c_str(), true) != 0)
        return {-2};
    for (const rectest::Frame &f : rectest::readRecords(*rf))
        if (f.head().frame_type == 'A')
            types.insert(f.head().encode_type);
    return types;
}

// Makes the row's file; empty when ffmpeg could not.
std::string makeFile(const WriterRow &row)
{
    const std::string path = rectest::fixtureDir() + "/" + row.file;
    const std::string subs = path + ".srt";
    {
        std::ofstream srt(subs);
        srt << "1\n00:00:00,000 --> 00:00:00,600\nfirst\n\n2\n00:00:00,600 --> 00:00:01,200\nsecond\n";
    }
    const auto filled = [&](std::string cmd) {
        for (size_t at; (at = cmd.find("OUT")) != std::string::npos;)
            cmd.replace(at, 3, path);
        for (size_t at; (at = cmd.find("SUBS")) != std::string::npos;)
            cmd.replace(at, 4, quoted(subs));
        const std::string source = playtest::numberedSource(kWidth, kHeight, row.fps, row.source_s);
        for (size_t at; (at = cmd.find("SRC")) != std::string::npos;)
            cmd.replace(at, 3, source);
        return cmd;
    };
    std::remove(path.c_str());
    int status = -1;
    std::string said =
        rectest::run("ffmpeg -nostdin -v error -y " + filled(row.make) + " " + quoted(path) + " 2>&1", &status);
    if (status == 0 && !row.after.empty())
        said = rectest::run(filled(row.after) + " 2>&1", &status);
    if (status != 0) {
        ADD_FAILURE() << said;
        return {};
    }
    return path;
}

} // namespace

std::vector<WriterRow> rows(Part part)
{
    switch (part) {
    case Part::AviCodecsAndSounds: return codecsAndSounds(kAvi);
    case Part::Mp4CodecsAndSounds: return codecsAndSounds(kMp4);
    case Part::FragmentedCodecsAndSounds: return codecsAndSounds(kFmp4);
    case Part::Mp4Layouts: return mp4Layouts();
    case Part::FragmentedLayouts: return fragmentedLayouts();
    case Part::AviLayouts: return aviLayouts();
    }
    return {};
}

void OtherWritersBase::SetUp()
{
    KvPlayInitPlayLib(4, 0, nullptr);
    kv::setVideoRendererFactory(&m_renderers);
    kv::setAudioBackend(&m_sound);
}

void OtherWritersBase::TearDown()
{
    close();
    kv::setAudioBackend(nullptr);
    kv::setVideoRendererFactory(nullptr);
}

std::vector<OtherWritersBase::Shown> OtherWritersBase::ffmpegPictures(const std::string &path, double later_s,
                                                                      int turns)
{
    std::vector<Shown> out;
    for (const playtest::NumberedPicture &p : playtest::ffmpegNumberedPictures(path, kWidth, later_s, kHeight, turns)) {
        // ffmpeg shows the frames of a fragmented file that its edit list
        // puts before the start (it reads no edit list there): they are
        // not part of the presentation, which starts at 0.
        if (p.time_s >= -1e-6)
            out.push_back({p.number, p.time_s});
    }
    return out;
}

std::vector<OtherWritersBase::Shown> OtherWritersBase::shown(int turns) const
{
    // A picture drawn again (the render cycle redraws the one on screen) is one.
    std::vector<Shown> out;
    uint64_t last = UINT64_MAX;
    const int w = turnedWidth(turns), h = turnedHeight(turns);
    for (const auto &p : m_renderers.pictures()) {
        if (p.width != w || p.height != h || p.i420.size() < size_t(w) * size_t(h))
            continue;
        const int n = playtest::drawnNumber(p.i420.data(), w, kWidth, kHeight, turns);
        if (!out.empty() && out.back().number == n && p.time_us == last)
            continue;
        last = p.time_us;
        out.push_back({n, double(int64_t(p.time_us)) / 1e6});
    }
    return out;
}

int OtherWritersBase::open(const std::string &path)
{
    close();
    m_play = KvPlayCreatePlayInstance(0);
    KvPlaySetCallbackMessageEx(m_play, &playtest::Messages::cb, &m_msgs);
    KvPlaySetPlayWnd(m_play, &m_window);
    return KvPlayOpenPlayFile(m_play, path.c_str());
}

void OtherWritersBase::close()
{
    if (m_play) {
        KvPlayStopPlay(m_play);
        KvPlayDestroyPlayInstance(m_play);
        m_play = nullptr;
    }
    std::lock_guard<std::mutex> g(m_msgs.m);
    m_msgs.codes.clear();
}

std::string OtherWritersBase::listed(const std::vector<Shown> &v)
{
    std::string s;
    for (const auto &p : v)
        s += std::to_string(p.number) + "@" + kvtext::fixed_text(p.time_s, 3) + " ";
    return s;
}

void OtherWritersBase::playsAsFfmpegReadsIt(const WriterRow &row)
{
    const std::string path = makeFile(row);
    ASSERT_FALSE(path.empty());
    const std::vector<Shown> ref = ffmpegPictures(path, row.ffmpeg_later_s, row.turns);
    if (row.refused) {
        // A file the player cannot show is refused at open (the windows then
        // tell the operator that the file cannot be played), and the reader's
        // log says why.
        testing::internal::CaptureStdout();
        const int opened = open(path);
        std::fflush(stdout);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(opened, 0) << "ffmpeg shows " << ref.size() << " pictures";
        if (!row.refusal.empty())
            EXPECT_NE(said.find(row.refusal), std::string::npos) << said;
        return;
    }
    ASSERT_FALSE(ref.empty());
    // Sound is handed on only in a codec the player decodes, under its own
    // number (MP3 named AAC reached the AAC decoder), and heard at its rate.
    const int sound = soundTypeByFfprobe(path);
    EXPECT_EQ(soundTypesRead(path), sound >= 0 ? std::set<int>{sound} : std::set<int>{});
    ASSERT_EQ(open(path), 0);
    // Ranges and seeks within one picture interval; each picture's time
    // within a little more than half of one (the player keeps whole
    // milliseconds, and ffmpeg guesses the last pictures' times of an AVI
    // with B-frames).
    const double tol = row.interval_s * 1.01;
    const double pictureTol = row.interval_s * 0.6;

    // The range: from the first picture to the end of the last.
    double start = 0;
    double duration = 0;
    ffprobeRange(path, start, duration);
    uint64_t begin_us = 0;
    uint64_t end_us = 0;
    ASSERT_EQ(KvPlayGetPlayFileTimeRange(m_play, &begin_us, &end_us), 0);
    const double first = ref.front().time_s;
    const double last = ref.back().time_s;
    EXPECT_NEAR(double(begin_us) / 1e6, first, tol);
    EXPECT_NEAR(double(end_us) / 1e6, last + row.interval_s, pictureTol)
        << "ffprobe: from " << start << " for " << duration;

    // Every picture ffmpeg shows, in its order, each at its time; played at
    // the file's own pace (a faster mode may leave pictures out), with its
    // sound heard.
    KvPlayOpenSound(m_play);
    ASSERT_EQ(KvPlayStartPlay(m_play), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_msgs.has(kMsgEnd); }, 30000)) << "no end; " << listed(shown(row.turns));
    const std::vector<Shown> got = shown(row.turns);
    ASSERT_EQ(got.size(), ref.size()) << "player " << listed(got) << "\nffmpeg " << listed(ref);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].number, ref[i].number) << i;
        EXPECT_NEAR(got[i].time_s, ref[i].time_s, pictureTol) << i << " picture " << ref[i].number;
    }
    {
        std::lock_guard<std::mutex> g(m_sound.log().mutex);
        if (sound >= 0) {
            EXPECT_FALSE(m_sound.log().played.empty()) << "no sound heard";
            ASSERT_FALSE(m_sound.log().opened.empty());
            EXPECT_EQ(m_sound.log().opened.front().sample_rate, soundRateByFfprobe(path));
        }
    }

    // A seek to the middle of a file just opened (no picture of another place
    // drawn): the picture ffmpeg shows at that time comes first, and the play
    // goes on with the pictures after it.
    const double mid = first + (last - first) / 2 + row.interval_s / 3;
    const auto at = std::find_if(ref.begin(), ref.end(), [&](const Shown &p) { return p.time_s > mid; }) - 1;
    ASSERT_GE(at - ref.begin(), 0);
    ASSERT_EQ(open(path), 0);
    m_renderers.clear();
    ASSERT_EQ(KvPlaySetCurPlayedTime(m_play, uint64_t(mid * 1e6)), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !shown(row.turns).empty(); }, 10000)) << "nothing after the seek to " << mid;
    const size_t expected = std::min<size_t>(kPicturesAfterSeek, size_t(ref.end() - at));
    ASSERT_TRUE(kvtest::waitUntil([&] { return shown(row.turns).size() >= expected || m_msgs.has(kMsgEnd); }, 30000));
    const std::vector<Shown> after = shown(row.turns);
    ASSERT_GE(after.size(), expected) << listed(after);
    for (size_t i = 0; i < expected; ++i) {
        EXPECT_EQ(after[i].number, at[i].number) << "seek to " << mid << ": " << listed(after);
        EXPECT_NEAR(after[i].time_s, at[i].time_s, tol) << i;
    }

    // Past the last picture means one thing for every reader: a move inside
    // the last picture lands on it, one at the end of the range or past it
    // has no picture to show and is refused, the play staying.
    ASSERT_EQ(open(path), 0);
    m_renderers.clear();
    ASSERT_EQ(KvPlayGetPlayFileTimeRange(m_play, &begin_us, &end_us), 0);
    EXPECT_EQ(KvPlaySetCurPlayedTime(m_play, end_us), -1);
    EXPECT_EQ(KvPlaySetCurPlayedTime(m_play, uint64_t((last + 2 * row.interval_s) * 1e6)), -1);
    const uint64_t inLast = end_us - uint64_t(row.interval_s / 4 * 1e6);
    ASSERT_EQ(KvPlaySetCurPlayedTime(m_play, inLast), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !shown(row.turns).empty(); }, 10000)) << "nothing after the seek to "
                                                                                  << inLast;
    EXPECT_EQ(shown(row.turns).front().number, ref.back().number) << listed(shown(row.turns));
}

} // namespace otherwriters
