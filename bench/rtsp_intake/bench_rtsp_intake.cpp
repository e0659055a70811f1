// RTSP intake throughput: GStreamer's RTSP server sends a 1080p H.264 file
// unpaced (ffmpeg re-timed it so that every frame is due at once: one 90 kHz
// tick apart, which GStreamer rounds down, so the first picture and every
// ninth share their RTP timestamp with the next one and only the marker bits
// part them; a session that merged them lacked a frame of its quota); 1 and 16
// sessions of the RTSP client receive it, then as many
// `ffmpeg -rtsp_transport tcp -i URL -c copy -f null -` readers do.
// Printed: frames/s (all sessions together, wall time) and processor time per
// frame (user plus system) of the client as ratios to ffmpeg's; goals >= 1 and
// <= 1. The server's own time is in neither figure. Each session counts its
// own quota of frames only, and the clock stops when the last session has
// its quota (or at the last frame, when a session still lacks frames after
// 5 s without any: those frames were lost, and that misses its own goal). ffmpeg's figures are its runs less as many no-op runs
// (`ffmpeg -version`, started the same way) so that its process start
// (loading its libraries) is not in them; its RTSP set-up is, as the
// client's is. Growth: the client's processor time per frame at 16 sessions
// against that at 1 (work lines of scales 1 and 16).
//
//   bench_rtsp_intake [--frames N]
#include "BenchFrames.h"
#include "client.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sched.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSessionCounts[] = {1, 16};
constexpr auto kSessionTimeout = std::chrono::seconds(120);
// No frame for this long while a session still lacks frames: the stream has
// ended for it, and the frames it lacks were lost.
constexpr double kStallSeconds = 5;

double now_s()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpu_s(int who)
{
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool sh(const std::string &cmd)
{
    return std::system(cmd.c_str()) == 0;
}

// GStreamer's RTSP server serving one launch line at /bench.
struct server {
    kvbench::Helper helper;
    int port = 0;
    bool start(const std::string &launch)
    {
        helper = kvbench::startHelper({"/usr/bin/python3", KV_RTSP_SERVER_SCRIPT, "--mount", "/bench", launch});
        kvbench::moveOffOwnProcessors(helper.pid);
        if (helper.firstLine.rfind("PORT ", 0) == 0)
            port = std::atoi(helper.firstLine.c_str() + 5);
        return port != 0;
    }
    ~server() { kvbench::stopHelper(helper); }
};

struct figures {
    double fps = 0;
    double cpu_per_frame_ms = 0;
    long frames = 0;
    int complete = 0; // sessions that received their whole quota
};

figures run_client(int port, int sessions, long frames_each)
{
    std::vector<boost::shared_ptr<rtsp::client>> clients;
    std::vector<std::unique_ptr<std::atomic<long>>> counts;
    for (int i = 0; i < sessions; ++i)
        counts.emplace_back(new std::atomic<long>(0));
    const double cpu0 = cpu_s(RUSAGE_SELF);
    const double t0 = now_s();
    std::atomic<double> last_frame{t0}; // when the last counted frame came, any session
    for (int i = 0; i < sessions; ++i) {
        rtsp::client::connect_param p;
        p.host = "127.0.0.1";
        p.port = std::to_string(port);
        p.path = "/bench";
        p.frame_rate = 25;
        std::atomic<long> *n = counts[static_cast<std::size_t>(i)].get();
        p.frame_callback = [n, frames_each, &last_frame](const rtsp::frame_views &v) {
            if (n->load() >= frames_each)
                return; // this session has its quota
            // Touch the frame as a consumer that copies it would.
            volatile uint8_t sink = 0;
            for (const hl::buffer_view &b : v)
                if (b.size)
                    sink = static_cast<uint8_t>(sink ^ b.data[b.size - 1]);
            ++*n;
            last_frame.store(now_s());
        };
        clients.push_back(boost::make_shared<rtsp::client>());
        clients.back()->connect(p);
    }
    const auto deadline = std::chrono::steady_clock::now() + kSessionTimeout;
    int done = 0;
    for (;;) {
        done = 0;
        for (auto &c : counts)
            done += c->load() >= frames_each;
        if (done == sessions || std::chrono::steady_clock::now() > deadline || now_s() - last_frame.load() > kStallSeconds)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The clock stops at the last counted frame, not after waiting for frames that never came.
    const double t1 = done == sessions ? now_s() : last_frame.load();
    const double cpu1 = cpu_s(RUSAGE_SELF);
    for (auto &c : clients)
        c->close();
    figures f;
    f.complete = done;
    for (auto &c : counts)
        f.frames += c->load();
    f.fps = static_cast<double>(f.frames) / std::max(1e-6, t1 - t0);
    f.cpu_per_frame_ms = (cpu1 - cpu0) * 1000.0 / static_cast<double>(f.frames ? f.frames : 1);
    return f;
}

struct spent {
    double wall = 0;
    double cpu = 0;
};

// `sessions` ffmpeg processes with these arguments at once: wall time until
// the last ends, and their processor time.
spent run_ffmpegs(int sessions, const std::vector<std::string> &arguments)
{
    std::vector<const char *> argv{"ffmpeg"};
    for (const std::string &a : arguments)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // The readers run apart from the client's processors, as the server does.
    cpu_set_t peers;
    const bool apart = kvbench::peerProcessors(&peers);
    const double cpu0 = cpu_s(RUSAGE_CHILDREN);
    const double t0 = now_s();
    std::vector<pid_t> pids;
    for (int i = 0; i < sessions; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (apart)
                sched_setaffinity(0, sizeof peers, &peers);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execvp("ffmpeg", const_cast<char *const *>(argv.data()));
            _exit(127);
        }
        pids.push_back(pid);
    }
    for (pid_t p : pids)
        waitpid(p, nullptr, 0);
    return {now_s() - t0, cpu_s(RUSAGE_CHILDREN) - cpu0};
}

figures run_ffmpeg(int port, int sessions, long frames_each)
{
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + "/bench";
    const spent read = run_ffmpegs(sessions, {"-v", "error", "-rtsp_transport", "tcp", "-i", url, "-c", "copy",
                                              "-frames:v", std::to_string(frames_each), "-f", "null", "-"});
    const spent noop = run_ffmpegs(sessions, {"-hide_banner", "-version"});
    figures f;
    f.frames = frames_each * sessions;
    f.fps = static_cast<double>(f.frames) / std::max(1e-6, read.wall - noop.wall);
    f.cpu_per_frame_ms = std::max(0.0, read.cpu - noop.cpu) * 1000.0 / static_cast<double>(f.frames);
    std::printf("%2d ffmpeg reader(s): %.3f s wall, %.3f s processor; as many no-op runs: %.3f s wall, %.3f s "
                "processor\n",
                sessions, read.wall, read.cpu, noop.wall, noop.cpu);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    long frames = 500;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::atol(argv[i + 1]);
    if (std::strcmp(KV_BENCH_BUILD_TYPE, "Release") != 0 && std::strcmp(KV_BENCH_BUILD_TYPE, "RelWithDebInfo") != 0)
        std::printf("warning: built as %s: the client's figures mean nothing\n", KV_BENCH_BUILD_TYPE);
    char dir[] = "/tmp/kv-rtsp-intake-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    const std::string d = dir;
    const std::string n = std::to_string(frames);
    if (!sh("ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v " + n +
            " -c:v libx264 -preset ultrafast -g 50 -bf 0 -pix_fmt yuv420p " + d + "/paced.mp4") ||
        !sh("ffmpeg -v error -y -i " + d + "/paced.mp4 -c copy -video_track_timescale 90000 -bsf:v setts=ts=N " + d +
            "/unpaced.mp4")) {
        std::fprintf(stderr, "ffmpeg could not make the stream\n");
        return 1;
    }
    server s;
    if (!s.start("( filesrc location=" + d + "/unpaced.mp4 ! qtdemux ! h264parse ! rtph264pay name=pay0 pt=96 )")) {
        std::fprintf(stderr, "the RTSP server did not start\n");
        return 1;
    }
    int status = 0;
    for (const int sessions : kSessionCounts) {
        const figures ours = run_client(s.port, sessions, frames - 1);
        const figures ff = run_ffmpeg(s.port, sessions, frames - 1);
        std::printf("%2d session(s): client %ld frames (%d sessions with all %ld), %.0f frames/s, %.3f ms CPU/frame; "
                    "ffmpeg %.0f frames/s, %.3f ms CPU/frame\n",
                    sessions, ours.frames, ours.complete, frames - 1, ours.fps, ours.cpu_per_frame_ms, ff.fps,
                    ff.cpu_per_frame_ms);
        kvbench::printWork("rtsp_intake client processor time, per frame received", sessions, double(ours.frames),
                           ours.cpu_per_frame_ms / 1e3 * double(ours.frames));
        const std::string tag = "rtsp_intake " + std::to_string(sessions) + " session" + (sessions > 1 ? "s" : "");
        const double fps_ratio = ours.fps / ff.fps;
        const double cpu_ratio = ours.cpu_per_frame_ms / ff.cpu_per_frame_ms;
        const bool fps_met = kvbench::printJudged(tag + " frames/s vs ffmpeg",
                                                  kvbench::format("%.0f frames/s (ffmpeg %.0f)", ours.fps, ff.fps),
                                                  fps_ratio, ">= 1");
        const bool cpu_met = kvbench::printJudged(
            tag + " CPU per frame vs ffmpeg",
            kvbench::format("%.3f ms (ffmpeg %.3f)", ours.cpu_per_frame_ms, ff.cpu_per_frame_ms), cpu_ratio, "<= 1");
        // A frame the client lost is a miss whatever the speed.
        const bool all_met = kvbench::printJudged(tag + " sessions with their whole quota",
                                                  kvbench::format("%d of %d", ours.complete, sessions),
                                                  double(ours.complete) / sessions, ">= 1");
        if (!fps_met || !cpu_met || !all_met)
            status = 3;
    }
    sh("rm -rf " + d);
    return status;
}
