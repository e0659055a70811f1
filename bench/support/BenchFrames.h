#pragma once
// Shared pieces of the benchmarks: a scratch folder, streams made by ffmpeg,
// their access units as network frame records, ffmpeg timed and used as the
// referee, a stopwatch, and the result lines scripts/bench.sh gathers.
#include <chrono>
#include <sched.h>
#include <cstdint>
#include <string>
#include <vector>

namespace kvbench {
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b);
// A new folder under /tmp; empty on failure.
std::string makeScratchDir(const char *name);
void removeDir(const std::string &dir);
// Makes `frames` pictures of 1920x1080 H.264 at 25/s (no B-frames, key frame
// every 50) as a raw Annex B stream at path; false when ffmpeg fails.
bool makeH264(const std::string &path, int frames);

// A stream as a camera sends it: noisy picture, no B-frames, key frame every 50.
struct StreamKind {
    const char *name;      // short name, also the file name
    const char *label;     // what the stream is, for people
    int width;
    int height;
    const char *format;    // ffmpeg's raw output format and the file's extension
    const char *encoder;   // ffmpeg encoder options
    uint8_t encode_type;   // codec code of the frame head
};
// The camera-like streams the decode benchmark measures.
const std::vector<StreamKind> &cameraStreams();
// Makes the stream at path (`frames` pictures at 25/s); false when ffmpeg fails.
bool makeStream(const StreamKind &kind, const std::string &path, int frames);
// The stream's access units, each behind a 40-byte frame head of the given
// codec code (25/s, 40 ms apart, key frames 'I', the others 'P').
std::vector<std::vector<uint8_t>> loadFrames(const std::string &path, uint8_t encodeType = 2);
// Standard output of a shell command (standard error too when asked).
std::string runCapture(const std::string &command, bool withStderr = false);
// Wall and processor time of one measured run, in seconds.
struct Timing {
    double wall = -1;
    double cpu = -1;
};
// A helper program (a simulator, a server) started with its standard output
// on a pipe: its process id (negative on failure) and the first line it
// printed, which says it is ready (empty when it ended first). It gets
// SIGTERM when this process ends.
struct Helper {
    int pid = -1;
    std::string firstLine;
};
Helper startHelper(const std::vector<std::string> &argv);
// SIGTERM to the helper, and waits for it.
void stopHelper(Helper &helper);
// Processor time (user and system) of this process so far, all threads.
double processCpuSeconds();
// Processor time of the calling thread so far.
double threadCpuSeconds();
// Moves every thread of process pid onto the processors this process may not
// run on, when there are such: a simulated device then works apart from the
// client, as a device does, and takes neither the client's processors nor
// their caches. KV_BENCH_PEER_CPUS ("6-14", "6,8,10-12") names the
// processors to use instead of all the others, so that the simulators of
// benchmarks run side by side keep off each other's processors too. Returns
// how many processors it was given (0: none free).
int moveOffOwnProcessors(int pid);
// The processors moveOffOwnProcessors moves a peer to; false when there are none.
bool peerProcessors(cpu_set_t *peers);
// The X server that xvfb-run started beside this program (see
// kvbench::ensureDisplay), moved as moveOffOwnProcessors moves a peer: how
// many processors it was given (0: none free, or no such server).
int moveDisplayServerOff();
// Every thread of process pid onto these processors; false when one could not
// be moved (or none was).
bool setProcessAffinity(int pid, const cpu_set_t &cpus);
// While it lives, every thread of this process runs on the first processor the
// process may use, so that two sides measured in turn run on the same one, kept
// busy. On a virtual machine a processor that sat idle runs slower for a while
// after it wakes, and one processor can be slower than another for seconds: a
// side whose threads the scheduler put on the other processor, idle until then,
// would pay for both. Does nothing when the process may use only one processor.
class OneProcessor {
public:
    OneProcessor();
    ~OneProcessor();
    OneProcessor(const OneProcessor &) = delete;
    OneProcessor &operator=(const OneProcessor &) = delete;
    // The processor, or -1 when nothing was pinned.
    int cpu() const { return m_cpu; }

private:
    cpu_set_t m_own;
    int m_cpu = -1;
};
// Time `ffmpeg -threads 1` spends decoding the file to nothing, from its own
// -benchmark report (real time and user plus system time of the decode loop;
// process start and probing excluded); negative figures on failure.
Timing ffmpegDecodeTime(const std::string &path);
// ffmpeg's own -benchmark figures for a run with these arguments (after
// `ffmpeg -nostdin -benchmark`): real and user plus system time of its
// transcode loop, without the process start and the opening of the input;
// negative figures on failure.
Timing ffmpegBenchmarkTime(const std::string &arguments);
// ffmpeg's MD5 of every decoded picture (its native pixel format, planes packed), in output order.
std::vector<std::string> ffmpegFrameMd5(const std::string &path);
// Lower-case hex MD5 of an 8-bit 4:2:0 picture, planes packed without padding.
std::string i420Md5(const uint8_t *y, const uint8_t *u, const uint8_t *v, int strideY, int strideUV, int width,
                    int height);

// Warns on standard error when the benchmark was built without optimisation.
void warnIfUnoptimised(const char *benchmark);
// One result line for scripts/bench.sh: benchmark, figure, ratio, goal and
// whether the goal was met ("yes", "NO", or "-" for a figure without goal).
void printResult(const std::string &benchmark, const std::string &figure, const std::string &ratio,
                 const std::string &goal, const std::string &met);
// printf-style text, for figures.
std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Whether a ratio meets a goal written "<= 2", "< 2", ">= 0.95" or "> 1".
bool meets(double ratio, const std::string &goal);
// The result line of a ratio (two decimals) judged against its goal;
// returns whether it was met. A ratio that could not be measured (negative)
// misses.
bool printJudged(const std::string &benchmark, const std::string &figure, double ratio, const std::string &goal);

// ---- growth ----
// A benchmark whose work has a size runs it at 1x and at 16x the size
// (scripts/bench.sh runs each round twice, with --scale 1 and --scale 16),
// and prints, for each piece of that work, the time it took and how many
// items it was, so that the script judges the time per item at 16x against
// that at 1x: a cost that grows faster than the work misses the goal.
// The scale of this run: --scale N among the arguments (1 when absent).
int workScale(int argc, char **argv);
// The tag benchmarks put into the names of their other result lines at a
// scale other than 1: " at 16x" (empty at 1x), so that the lines of the two
// runs stay apart.
std::string scaleTag(int scale);
// The calling thread's processor time since it was made: what the work
// lines take, so that the time the machine's other work keeps the benchmark
// waiting is in neither size's figure (on a loaded machine that waiting, not
// the work, made the growth of a linear cost read 2).
class ThreadClock {
public:
    ThreadClock() : m_start(threadCpuSeconds()) {}
    double seconds() const { return threadCpuSeconds() - m_start; }
    void restart() { m_start = threadCpuSeconds(); }

private:
    double m_start;
};
// One work line: @work<TAB>work<TAB>scale<TAB>items<TAB>seconds. The same
// work name at both scales; items as counted at this scale.
void printWork(const std::string &work, int scale, double items, double seconds);
// Leaves the processor's caches holding none of the benchmark's data (a
// buffer larger than them written and read through), so that a step timed
// after it pays for its data's memory at every size alike: a small size
// whose data would stay in the cache between steps would otherwise make the
// large size's time per item look grown when only the cache was left.
void coldCaches();
// The median of the values (the mean of the two middle ones for an even
// count); 0 for none.
double medianOf(std::vector<double> values);
} // namespace kvbench
