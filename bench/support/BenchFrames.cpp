/*
 * Support code shared by the benchmarks: it makes test streams with the ffmpeg program, loads them
 * as framed records, times ffmpeg as the yardstick, places processes on processors and prints the
 * figures. Streams go from a generator to a file and from there into memory through libavformat.
 * Helpers, the display server and this process are all moved through setProcessAffinity, and
 * peerProcessors decides which processors count as foreign. Judged figures pass from meets through
 * printJudged to printResult, which writes tab-separated lines, as printWork does. Failures come
 * back as empty, zero or false values, not as exceptions, so callers have to test for them.
 */
#include "BenchFrames.h"

#include "record/BaseRecordFile.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/md5.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <fstream>
#include <sstream>
#include <csignal>
#include <dirent.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvbench {

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// mkdtemp replaces the X characters in place, so it gets a writable, terminated copy of the
// template. The result is empty when no directory could be made, and removeDir ignores an empty
// name.
std::string makeScratchDir(const char *name)
{
    std::string tmpl = std::string("/tmp/") + name + "_XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const char *dir = mkdtemp(buf.data());
    return dir ? std::string(dir) : std::string();
}

void removeDir(const std::string &dir)
{
    if (!dir.empty())
        std::system(("rm -rf '" + dir + "'").c_str());
}

// True only when ffmpeg exits with status 0. The output is a raw H.264 stream without a container,
// with a key frame at least every 50 frames and no B-frames, so decoding order is display order.
bool makeH264(const std::string &path, int frames)
{
    const std::string gen = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v "
                            + std::to_string(frames)
                            + " -c:v libx264 -preset ultrafast -b:v 8M -g 50 -bf 0 -f h264 '" + path + "'";
    return std::system(gen.c_str()) == 0;
}

// x265 sets its thread pools' affinity to every processor of the machine:
// without a pool ("pools=none", one frame thread) it stays on the processors
// the benchmark was given.
const std::vector<StreamKind> &cameraStreams()
{
    static const std::vector<StreamKind> kinds = {
        {"h264-1080p", "H.264 High, CABAC, 1920x1080, 4 Mbit/s", 1920, 1080, "h264",
         "-c:v libx264 -profile:v high -preset veryfast -b:v 4M -maxrate 4M -bufsize 8M -g 50 -bf 0 -pix_fmt yuv420p", 2},
        {"h264-360p", "H.264 High, 640x360, 800 kbit/s", 640, 360, "h264",
         "-c:v libx264 -profile:v high -preset veryfast -b:v 800k -maxrate 800k -bufsize 1600k -g 50 -bf 0 -pix_fmt yuv420p",
         2},
        {"h265-1080p", "H.265 Main, 1920x1080, 2 Mbit/s", 1920, 1080, "hevc",
         "-c:v libx265 -preset veryfast -b:v 2M -x265-params keyint=50:min-keyint=50:bframes=0:pools=none:frame-threads=1:log-level=error "
         "-pix_fmt yuv420p",
         8},
        {"h265-360p", "H.265 Main, 640x360, 400 kbit/s", 640, 360, "hevc",
         "-c:v libx265 -preset veryfast -b:v 400k -x265-params keyint=50:min-keyint=50:bframes=0:pools=none:frame-threads=1:log-level=error "
         "-pix_fmt yuv420p",
         8},
        {"mjpeg-360p", "MJPEG, 640x360, q 5", 640, 360, "mjpeg", "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p", 5},
    };
    return kinds;
}

bool makeStream(const StreamKind &kind, const std::string &path, int frames)
{
    // The noise filter changes the picture from frame to frame (the t flag), so the encoder can't
    // reduce still areas of the test pattern to almost nothing.
    const std::string gen = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=" + std::to_string(kind.width)
                            + "x" + std::to_string(kind.height) + ":rate=25,noise=alls=12:allf=t+u -frames:v "
                            + std::to_string(frames) + " " + kind.encoder + " -f " + kind.format + " '" + path + "'";
    return std::system(gen.c_str()) == 0;
}

// Turns each packet of the file into one record: a 40-byte header, then the payload unchanged. A
// file that can't be opened gives an empty list. The caller supplies encodeType, which is not
// checked against the codec found in the file.
std::vector<std::vector<uint8_t>> loadFrames(const std::string &path, uint8_t encodeType)
{
    std::vector<std::vector<uint8_t>> frames;
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0)
        return frames;
    avformat_find_stream_info(ctx, nullptr);
    AVPacket *pkt = av_packet_alloc();
    uint32_t n = 0;
    while (av_read_frame(ctx, pkt) >= 0) {
        // The vector starts zeroed, so header fields not set below are 0.
        std::vector<uint8_t> f(40 + size_t(pkt->size));
        auto *h = reinterpret_cast<KvFrameHead *>(f.data());
        std::memcpy(h->magic, "KvFm", 4);
        h->frame_type = (pkt->flags & AV_PKT_FLAG_KEY) ? 'I' : 'P';
        h->encode_type = encodeType;
        h->FrameNo = ++n;
        h->FrameSize = uint32_t(pkt->size);
        // 40000 per frame is one second in microseconds divided by the frame rate of 25. Numbering
        // starts at 1, so the first record is stamped 1700000000040000 and the second
        // 1700000000080000.
        h->time_stamp = 1700000000000000ull + uint64_t(n) * 40000;
        h->time_stamp2 = h->time_stamp;
        h->video.width = uint16_t(ctx->streams[0]->codecpar->width);
        h->video.height = uint16_t(ctx->streams[0]->codecpar->height);
        h->video.frame_rate = 25;
        std::memcpy(f.data() + 40, pkt->data, size_t(pkt->size));
        frames.push_back(std::move(f));
        // av_read_frame hands over a new reference each time; without this release every payload
        // would stay allocated.
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    return frames;
}

// Reads until the command closes its output. The exit status is dropped by pclose, so a failed
// command shows only in what it printed, and a failed popen gives an empty string.
std::string runCapture(const std::string &command, bool withStderr)
{
    const std::string full = withStderr ? command + " 2>&1" : command;
    std::unique_ptr<FILE, int (*)(FILE *)> p(popen(full.c_str(), "r"), &pclose);
    std::string out;
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p.get())) > 0)
        out.append(buf, n);
    return out;
}

// Starts argv[0] with its standard output on a pipe and blocks until it has printed one whole line
// or closed that output. A helper therefore has to announce itself with a newline once it is
// ready; one that ends early leaves firstLine empty or cut short.
Helper startHelper(const std::vector<std::string> &argv)
{
    Helper h;
    int out[2];
    if (argv.empty() || pipe(out) != 0)
        return h;
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    h.pid = fork();
    if (h.pid == 0) {
        // The setting survives execv. The kernel ties it to the thread that forked, so that thread
        // has to live as long as the helper is needed.
        prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlives the benchmark
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        // execv does not search PATH, so argv[0] has to be a path. If it fails, _exit leaves
        // without flushing the stdio buffers copied from the parent, which would print their
        // content twice.
        execv(args[0], args.data());
        _exit(127);
    }
    // While the parent held this write end, read would never report end of file, and a helper that
    // died before its newline would block the loop for good.
    close(out[1]);
    char c;
    while (h.pid > 0 && read(out[0], &c, 1) == 1 && c != '\n')
        h.firstLine += c;
    // From here on the pipe has no reader: a helper that writes more to standard output gets
    // SIGPIPE or a write error.
    close(out[0]);
    return h;
}

// Waits until the helper has really ended, which also adds its processor time to RUSAGE_CHILDREN;
// stopping one between two readings of that counter would distort the difference. Setting pid to
// -1 makes a second call harmless.
void stopHelper(Helper &helper)
{
    if (helper.pid > 0) {
        kill(helper.pid, SIGTERM);
        waitpid(helper.pid, nullptr, 0);
    }
    helper.pid = -1;
}

double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Counts the calling thread only, whereas processCpuSeconds covers all threads of the process.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Fills the set with processors outside this process's own affinity and returns false when there
// are none, as when the benchmark may run everywhere. With KV_BENCH_PEER_CPUS set to "6-8,10" and
// own processors 0 to 7, the result is 8 and 10.
bool peerProcessors(cpu_set_t *peers)
{
    cpu_set_t own;
    CPU_ZERO(&own);
    CPU_ZERO(peers);
    if (sched_getaffinity(0, sizeof own, &own) != 0)
        return false;
    cpu_set_t &others = *peers;
    const long configured = sysconf(_SC_NPROCESSORS_CONF);
    if (const char *given = std::getenv("KV_BENCH_PEER_CPUS")) {
        // "6-14" or "6,8,10-12": kept away from benchmarks running beside this one too
        std::stringstream list(given);
        std::string item;
        while (std::getline(list, item, ',')) {
            int first = -1;
            int last = -1;
            const int n = std::sscanf(item.c_str(), "%d-%d", &first, &last);
            if (n < 1)
                continue;
            if (n == 1)
                last = first;
            // Own processors are left out even when the list names them. A reversed range such as
            // "9-6" adds nothing, and the upper limits keep CPU_SET inside the set.
            for (int cpu = std::max(first, 0); cpu <= last && cpu < configured && cpu < CPU_SETSIZE; ++cpu)
                if (!CPU_ISSET(cpu, &own))
                    CPU_SET(cpu, &others);
        }
    } else {
        for (long cpu = 0; cpu < configured && cpu < CPU_SETSIZE; ++cpu)
            if (!CPU_ISSET(cpu, &own))
                CPU_SET(cpu, &others);
    }
    return CPU_COUNT(&others) > 0;
}

// Returns how many processors the process may now use, or 0 when it was not moved.
int moveOffOwnProcessors(int pid)
{
    cpu_set_t others;
    if (pid <= 0 || !peerProcessors(&others))
        return 0;
    return setProcessAffinity(pid, others) ? CPU_COUNT(&others) : 0;
}

int moveDisplayServerOff()
{
    // xvfb-run starts the server and then this program, both its children.
    const pid_t parent = getppid();
    DIR *dir = opendir("/proc");
    if (!dir)
        return 0;
    int moved = 0;
    while (const dirent *e = readdir(dir)) {
        // Entries that are not processes, such as "self" or "..", convert to 0 and are skipped.
        const int pid = std::atoi(e->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...
        const size_t open = line.find('(');
        // The name may itself contain parentheses or spaces, so its end is the last ")" of the
        // line, and the later fields are parsed from there.
        const size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        const std::string comm = line.substr(open + 1, close - open - 1);
        char state = 0;
        int ppid = 0;
        if (comm != "Xvfb" || std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2 || ppid != parent)
            continue;
        moved = moveOffOwnProcessors(pid);
        break;
    }
    closedir(dir);
    return moved;
}

// True when at least one thread was moved and none failed for a reason other than having ended.
bool setProcessAffinity(int pid, const cpu_set_t &cpus)
{
    // Every thread it has now; the threads it starts later inherit the set.
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        return false;
    bool moved = false;
    bool failed = false;
    while (const dirent *e = readdir(dir)) {
        const int tid = std::atoi(e->d_name);
        if (tid <= 0)
            continue;
        if (sched_setaffinity(tid, sizeof cpus, &cpus) == 0)
            moved = true;
        else if (errno != ESRCH) // a thread that ended meanwhile needs no moving
            failed = true;
    }
    closedir(dir);
    return moved && !failed;
}

// Confines the threads the process has now to the lowest processor it may use. With fewer than two
// processors there is nothing to narrow. m_cpu is set only after success, and the destructor
// restores the saved set only then.
OneProcessor::OneProcessor()
{
    CPU_ZERO(&m_own);
    if (sched_getaffinity(0, sizeof m_own, &m_own) != 0 || CPU_COUNT(&m_own) < 2)
        return;
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &m_own))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (setProcessAffinity(getpid(), one))
        m_cpu = first;
}

OneProcessor::~OneProcessor()
{
    if (m_cpu >= 0 && !setProcessAffinity(getpid(), m_own))
        std::fprintf(stderr, "warning: could not give this process its processors back\n");
}

Timing ffmpegDecodeTime(const std::string &path)
{
    return ffmpegBenchmarkTime("-threads 1 -i '" + path + "' -f null -");
}

// The bench line is logged to standard error at info level, so both the log level and the captured
// stderr are needed. "bench: utime=1.200s stime=0.100s rtime=0.700s" gives wall 0.7 and cpu 1.3.
// Without such a line the Timing is returned as constructed.
Timing ffmpegBenchmarkTime(const std::string &arguments)
{
    // -benchmark times the transcode loop only: opening the process and the
    // libraries is not in the figures.
    const std::string out =
        runCapture("ffmpeg -nostdin -hide_banner -nostats -loglevel info -benchmark " + arguments, true);
    Timing t;
    double user = 0, sys = 0, real = 0;
    const size_t at = out.find("bench: utime=");
    if (at != std::string::npos
        && std::sscanf(out.c_str() + at, "bench: utime=%lfs stime=%lfs rtime=%lfs", &user, &sys, &real) == 3) {
        t.wall = real;
        t.cpu = user + sys;
    }
    return t;
}

std::vector<std::string> ffmpegFrameMd5(const std::string &path)
{
    // The hash is the last field of every line that is not a comment.
    const std::string out = runCapture("ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -i '" + path
                                       + "' -f framemd5 - | awk -F', *' '!/^#/ && NF > 1 { print $NF }'");
    std::vector<std::string> sums;
    std::istringstream in(out);
    for (std::string sum; std::getline(in, sum);)
        sums.push_back(sum);
    return sums;
}

// Hashes the visible pixels row by row, Y then U then V, so padding between width and stride does
// not affect the sum. Chroma sizes round up: a 5x3 picture has 3x2 chroma planes.
std::string i420Md5(const uint8_t *y, const uint8_t *u, const uint8_t *v, int strideY, int strideUV, int width,
                    int height)
{
    AVMD5 *md5 = av_md5_alloc();
    if (!md5)
        return {};
    av_md5_init(md5);
    for (int r = 0; r < height; ++r)
        av_md5_update(md5, y + size_t(r) * size_t(strideY), size_t(width));
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    for (const uint8_t *plane : {u, v})
        for (int r = 0; r < ch; ++r)
            av_md5_update(md5, plane + size_t(r) * size_t(strideUV), size_t(cw));
    uint8_t digest[16];
    av_md5_final(md5, digest);
    av_free(md5);
    // Two digits for each of 16 bytes plus the terminator; the last snprintf writes positions 30
    // to 32.
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

void warnIfUnoptimised(const char *benchmark)
{
#ifndef __OPTIMIZE__
    std::fprintf(stderr,
                 "WARNING: %s was built without optimisation (build type %s): its figures mean nothing; "
                 "use scripts/bench.sh or a Release tree\n",
                 benchmark, KV_BENCH_BUILD_TYPE);
#else
    (void)benchmark;
#endif
}

void printResult(const std::string &benchmark, const std::string &figure, const std::string &ratio,
                 const std::string &goal, const std::string &met)
{
    std::printf("@result\t%s\t%s\t%s\t%s\t%s\n", benchmark.c_str(), figure.c_str(), ratio.c_str(), goal.c_str(),
                met.c_str());
    std::fflush(stdout);
}

// The result is cut at 255 characters.
std::string format(const char *fmt, ...)
{
    char buf[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

// Splits a goal such as ">= 1" into operator and bound. A goal that doesn't parse, or an operator
// such as "==", counts as not met.
bool meets(double ratio, const std::string &goal)
{
    char op[3] = {};
    double bound = 0;
    if (std::sscanf(goal.c_str(), " %2[<>=] %lf", op, &bound) != 2)
        return false;
    const std::string o = op;
    return o == "<=" ? ratio <= bound : o == "<" ? ratio < bound : o == ">=" ? ratio >= bound : o == ">" && ratio > bound;
}

// A negative ratio is a miss even against "<= 1", and so is NaN, because it fails every
// comparison.
bool printJudged(const std::string &benchmark, const std::string &figure, double ratio, const std::string &goal)
{
    const bool met = ratio >= 0 && meets(ratio, goal);
    printResult(benchmark, figure, format("%.2f", ratio), goal, met ? "yes" : "NO");
    return met;
}

// A missing, zero, negative or non-numeric scale becomes 1.
int workScale(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--scale") == 0)
            return std::max(1, std::atoi(argv[i + 1]));
    return 1;
}

std::string scaleTag(int scale) { return scale == 1 ? std::string() : format(" at %dx", scale); }

void printWork(const std::string &work, int scale, double items, double seconds)
{
    std::printf("@work\t%s\t%d\t%.0f\t%.9f\n", work.c_str(), scale, items, seconds);
    std::fflush(stdout);
}

void coldCaches()
{
    // 128 MB: four times the last-level cache of the machines the benchmarks
    // run on; one word of every cache line is written and read.
    static std::vector<uint64_t> buffer(size_t(128) << 17);
    static volatile uint64_t sink = 0;
    uint64_t sum = 0;
    // Eight 8-byte words make a 64-byte step. Adding the sum to the volatile sink keeps the
    // compiler from dropping the reads.
    for (size_t i = 0; i < buffer.size(); i += 8) {
        buffer[i] += i;
        sum += buffer[i];
    }
    sink = sink + sum;
}

// Takes its own copy, because sorting reorders it. An even count averages the middle two: 4, 1, 3,
// 2 gives 2.5.
double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace kvbench
