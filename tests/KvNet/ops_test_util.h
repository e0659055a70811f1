#pragma once
// Small helpers shared by the device operation tests: a bounded wait for
// conditions met on the SDK's threads, a collector of download statuses and
// JSON texts, and an ffprobe reading of a written file.
#include "KvTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace opstest {

inline bool wait_until(const std::function<bool()> &pred, int timeout_ms = 30000)
{
    return kvtest::waitUntil(pred, timeout_ms);
}

// JSON texts, status codes and the number of frames of one download.
struct Texts {
    std::mutex mutex;
    std::vector<std::string> texts;
    std::vector<std::uint32_t> codes;
    int frames = 0;
    static void on_json(const char *t, void *u)
    {
        auto *s = static_cast<Texts *>(u);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->texts.emplace_back(t);
    }
    static void on_status(uint32_t code, uint32_t, uint32_t, void *u)
    {
        auto *s = static_cast<Texts *>(u);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->codes.push_back(code);
    }
    static int on_frame(const char *, uint32_t, void *u)
    {
        auto *s = static_cast<Texts *>(u);
        std::lock_guard<std::mutex> lock(s->mutex);
        ++s->frames;
        return 1;
    }
    int count(const std::string &t)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(std::count(texts.begin(), texts.end(), t));
    }
};

// "<codec>,<video frames>" as ffprobe counts them; empty when it cannot read the file.
inline std::string probe(const std::string &path)
{
    const std::string cmd = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                            "stream=codec_name,nb_read_frames -of csv=p=0 '" + path + "' 2>/dev/null";
    std::string out;
    if (FILE *f = ::popen(cmd.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            out += line;
        ::pclose(f);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

} // namespace opstest
