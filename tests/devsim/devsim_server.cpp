// Serves one simulated recorder of the line on 127.0.0.1 until it is sent
// SIGTERM or SIGINT: SRP login with the test account, heartbeats, and live
// video of every channel, ten pictures a second: its own moving test pattern
// with its number and a running clock in main and sub stream (made by the
// build), or one H.264 fixture for all when --fixture names one; and
// the recorder's catalogue of the demo day 2024-03-05 (every channel: a
// schedule recording 08:00-09:30 and a motion recording 09:40-11:00, with
// the motion hits that smart searches find in it) whose recordings play back
// as long as the catalogue says, 25 pictures a second at the sub stream's
// live size, each showing its channel and its own recording time (made as
// they play), and downloads of its recordings, clips of any span included;
// the parameters of every settings page the client offers a recorder
// (tests/devsim/DemoRecorder.h), kept as they are saved while it runs; a
// channel's saved colour, brightness, contrast and saturation change its live
// pictures (tests/devsim/LiveImage.h).
// With --recent-days N the catalogue holds, instead of the demo day, the
// demo day's clips repeated every three hours on the N days up to now (in
// the machine's local time), so that today and the days before it play;
// they follow the clock while it runs, so the recording of now goes on.
//
//   devsim_server [--channels N] [--fixture path.h264] [--width W] [--height H] [--recent-days N]
//                 [--small-send-buffer-channel C]
//
// With --small-send-buffer-channel C the live links of channel C (counted
// from 0, as the open names it) send through a 16 KiB socket buffer: a
// recorder that writes less than a segment of the path at a time, whose
// small segments each wait for the one before to be acknowledged.
//
// It prints one line when it is ready:
//   devsim port <port> user <user> password <password> channels <N>
// and nothing else on standard output. It never listens beyond loopback.
#include "DemoRecorder.h"
#include "DeviceSim.h"
#include "DownloadSim.h"
#include "LiveImage.h"
#include "SerialRelaySim.h"
#include "MediaSim.h"
#include "RecorderSim.h"
#include "RecordingPictures.h"
#include "KvNetMsg.h"
#include "WrapperTestDevice.h"
#include "media_login.h"
#include "kvnet_peer_util.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::uint32_t demo_frame_interval_us = 40000; // 25 pictures a second
constexpr int demo_key_interval = 25;                    // a key picture a second
constexpr int kMaxRecentDays = 366;

int argInt(int argc, char **argv, const char *name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

std::string argText(int argc, char **argv, const char *name, const std::string &fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return fallback;
}

} // namespace

int main(int argc, char **argv)
{
    const int channels = argInt(argc, argv, "--channels", 4);
    const int width = argInt(argc, argv, "--width", 320);
    const int height = argInt(argc, argv, "--height", 240);
    const int recentDays = argInt(argc, argv, "--recent-days", 0);
    // The fixture of the source tree this program was built from, unless
    // the test environment names another tree.
    const std::string fallback = std::getenv("KV_TEST_SOURCE_DIR") ? devsim::fixture_path("quadrants.h264")
                                                                   : std::string(KV_DEVSIM_FIXTURES "/quadrants.h264");
    const std::string fixture = argText(argc, argv, "--fixture", fallback);
    if (channels < 1 || channels > 64 || width < 16 || height < 16 || recentDays < 0 || recentDays > kMaxRecentDays) {
        std::fprintf(stderr, "devsim_server: --channels 1..64, --width and --height at least 16, --recent-days 0..%d\n",
                     kMaxRecentDays);
        return 2;
    }
    std::vector<devsim::Frame> frames = devsim::load_video_fixture(fixture, false, uint16_t(width), uint16_t(height));
    if (frames.empty()) {
        std::fprintf(stderr, "devsim_server: no pictures in %s\n", fixture.c_str());
        return 2;
    }

    // SIGTERM and SIGINT are taken by sigwait below, not by the default action.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    kvwraptest::DeviceFacts facts;
    facts.channels = channels;
    facts.analog_channels = 0;
    facts.device_type = 1;
    devsim::DeviceSim sim;
    sim.set_srp_account(kvnettest::user, kvnettest::password, kvnettest::salt, kvnet::mode_srp_gcm);
    std::vector<uint8_t> reply = kvwraptest::login_reply_payload(facts);
    devsim::grant_admin_rights(reply, std::uint32_t(channels));
    devsim::advertise_smart_search(reply);
    // The recorder's settings: the parameters of every page the client
    // offers it, kept as they are saved while the simulator runs, and the
    // channels' abilities after each login.
    devsim::DemoRecorder recorder(sim, std::uint32_t(channels));
    recorder.answer_logins(reply);
    {
        const std::string dir = std::getenv("KV_TEST_SOURCE_DIR") ? devsim::fixture_path("demo")
                                                                  : std::string(KV_DEVSIM_FIXTURES "/demo");
        std::string error;
        if (!recorder.load(dir, &error)) {
            std::fprintf(stderr, "devsim_server: %s: %s\n", dir.c_str(), error.c_str());
            return 2;
        }
    }
    // The recorder's serial port and alarm outputs, for the external command
    // page: every serial command is accepted.
    devsim::SerialRelaySim serial(sim);
    devsim::MediaDevice media(sim);
    media.set_live_pace_us(devsim::fixture_frame_interval_us);
    if (const int small = argInt(argc, argv, "--small-send-buffer-channel", -1); small >= 0)
        media.set_live_send_buffer(std::uint32_t(small), 16 * 1024);
    media.script_live(frames, 1 << 30);
    // The channels' live pictures show what their image tab saves.
    devsim::LiveImage live(media, recorder.params());
    // Unless a fixture was named, each channel shows its own moving picture
    // (number and running clock) in main and sub stream.
    if (argText(argc, argv, "--fixture", std::string()).empty())
        for (int ch = 0; ch < channels && ch < KV_DEVSIM_LIVE_CHANNELS; ++ch)
            for (std::uint8_t stream : {std::uint8_t(0), std::uint8_t(1)}) {
                const std::string path = std::string(KV_DEVSIM_LIVE_DIR) + "/ch" + std::to_string(ch + 1) +
                                         (stream == 0 ? "_main.h264" : "_sub.h264");
                std::vector<devsim::Frame> own = devsim::load_video_fixture(
                    path, false, uint16_t(stream == 0 ? KV_DEVSIM_LIVE_MAIN_WIDTH : KV_DEVSIM_LIVE_SUB_WIDTH),
                    uint16_t(stream == 0 ? KV_DEVSIM_LIVE_MAIN_HEIGHT : KV_DEVSIM_LIVE_SUB_HEIGHT));
                if (own.empty()) {
                    std::fprintf(stderr, "devsim_server: no pictures in %s\n", path.c_str());
                    return 2;
                }
                live.set_channel_frames(std::uint32_t(ch), stream, std::move(own));
            }
    if (!devsim::RecordingPictures(0, KV_DEVSIM_LIVE_SUB_WIDTH, KV_DEVSIM_LIVE_SUB_HEIGHT, demo_key_interval).ok()) {
        std::fprintf(stderr, "devsim_server: no H.264 encoder (libx264) for the recordings' pictures\n");
        return 2;
    }
    media.script_playback({});
    // Sent four times as fast as recorded, so that a 4x play keeps up.
    media.set_playback_timing(demo_frame_interval_us, demo_frame_interval_us / 4);
    media.set_playback_pictures(devsim::recording_picture_sources(KV_DEVSIM_LIVE_SUB_WIDTH, KV_DEVSIM_LIVE_SUB_HEIGHT,
                                                                  demo_key_interval),
                                demo_key_interval);
    devsim::RecorderCatalog catalog;
    if (recentDays > 0) {
        // Kept up to now while the demo runs: today's last recording goes on.
        catalog.follow_clock(std::uint32_t(channels), recentDays, [] { return devsim::local_wall_seconds_now(); });
    } else {
        catalog.add_demo_day(std::uint32_t(channels));
        catalog.add_demo_smart_hits(std::uint32_t(channels));
    }
    catalog.install(sim);
    media.set_playback_start(
        [&catalog](std::uint32_t channel, std::int64_t begin_s) { return catalog.first_recorded_at(channel, begin_s); });
    media.set_playback_end(
        [&catalog](std::uint32_t channel, std::int64_t start_s) { return catalog.recording_end_at(channel, start_s); });
    // Clips and files of the catalogue download as they play: the same
    // pictures, sent as fast as the link takes them.
    devsim::DownloadDevice downloads(sim);
    downloads.set_pictures(
        devsim::recording_picture_sources(KV_DEVSIM_LIVE_SUB_WIDTH, KV_DEVSIM_LIVE_SUB_HEIGHT, demo_key_interval),
        demo_frame_interval_us,
        [&catalog](std::uint32_t channel, std::int64_t begin_s) { return catalog.first_recorded_at(channel, begin_s); },
        [&catalog](std::uint32_t channel, std::int64_t start_s) { return catalog.recording_end_at(channel, start_s); });
    downloads.script({});
    if (!sim.start()) {
        std::fprintf(stderr, "devsim_server: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("devsim port %u user %s password %s channels %d\n", unsigned(sim.port()), kvnettest::user,
                kvnettest::password, channels);
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stop, &sig);
    downloads.stop();
    live.stop();
    media.stop();
    recorder.stop();
    sim.stop();
    return 0;
}
