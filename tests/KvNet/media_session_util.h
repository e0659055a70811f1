#pragma once
// What the media-session tests share: a device logged in over the media
// port in one of the link forms (SRP with sealed envelopes, plain, scrambled),
// and collectors for frames and status codes that arrive on SDK threads.
#include "DevConnection.h"
#include "KvNetSessions.h"
#include "MediaSim.h"
#include "media_pack.h"
#include "kvnet_peer_util.h"

#include <gtest/gtest.h>

#include <atomic>

#include "KvTestSupport.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace mediatest {

using devsim::Frame;

enum class LinkForm { Sealed, Plain, Scrambled };

inline const char *form_name(LinkForm f)
{
    return f == LinkForm::Sealed ? "sealed" : f == LinkForm::Plain ? "plain" : "scrambled";
}

// Waits for a condition on the SDK's threads, bounded.
inline bool wait_until(const std::function<bool()> &pred, int timeout_ms = kvnettest::wait_ms)
{
    return kvtest::waitUntil(pred, timeout_ms);
}

// A device logged in over the media port.
struct Device {
    devsim::DeviceSim sim;
    KvNetConnectionParamV1 p{};
    void *handle = nullptr;

    // Logs in on the real protocol clock, whatever clock the case runs on:
    // on the fast one the 15 s connect limit is 300 ms, which a loaded
    // machine's login exceeds now and then.
    bool login(LinkForm form)
    {
        const kvnettest::TimeScale real_time(1);
        if (form == LinkForm::Scrambled)
            sim.set_initial_mode(kvnet::mode_scrambled);
        if (!sim.start())
            return false;
        if (form == LinkForm::Sealed) {
            kvnettest::script_login(sim);
        } else {
            // No SRP offer accepted: the device logs the client in at once.
            sim.on(kvnet::main_login_default, [](const devsim::Received &msg, devsim::Link &) {
                return devsim::Action::answer(msg, 0, kvnettest::login_payload());
            });
        }
        p.ip_or_id = "127.0.0.1";
        p.port = sim.port();
        p.user = kvnettest::user;
        p.password = kvnettest::password;
        p.protocol_mask = 1;
        p.has_real_protocol = 1;
        p.auto_reconnect = 1;
        handle = KvNetConnectionStartV1(&p);
        return handle && wait_until([this] { return conn()->logged_in(); });
    }
    kvnet::DevConnection *conn() { return static_cast<kvnet::DevConnection *>(handle); }
    ~Device() { KvNetConnectionStop(&handle); }

    std::vector<devsim::Received> messages(std::uint16_t main)
    {
        std::vector<devsim::Received> out;
        for (const auto &m : sim.received())
            if (m.head.main == main)
                out.push_back(m);
        return out;
    }
};

// Frames and codes of one caller.
struct Sink {
    std::mutex mutex;
    std::vector<Frame> frames;
    std::vector<std::uint32_t> lengths;
    std::vector<std::uint32_t> codes;
    std::vector<std::string> texts;
    int refuse_at = -1;            // playback: the data callback refuses this frame (0-based)
    std::atomic<int> ends{0};      // (null, 0) deliveries; polled without the lock

    static void on_frame(const char *f, uint32_t len, void *user)
    {
        auto *s = static_cast<Sink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->lengths.push_back(len);
        if (f)
            s->frames.emplace_back(f, f + (len ? len : kvnet::frame_head_size));
        else
            ++s->ends;
    }
    static int on_record_frame(const char *f, uint32_t len, void *user)
    {
        auto *s = static_cast<Sink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->lengths.push_back(len);
        if (!f) {
            ++s->ends;
            return 1;
        }
        s->frames.emplace_back(f, f + (len ? len : kvnet::frame_head_size));
        if (len && s->refuse_at >= 0 && int(s->frames.size()) - 1 == s->refuse_at)
            return 0;
        return 1;
    }
    static void on_status(uint32_t code, void *user)
    {
        auto *s = static_cast<Sink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->codes.push_back(code);
    }
    static void on_json(const char *text, void *user)
    {
        auto *s = static_cast<Sink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->texts.emplace_back(text ? text : "");
    }
    std::size_t frame_count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames.size();
    }
    long count(std::uint32_t code)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::count(codes.begin(), codes.end(), code);
    }
    std::vector<std::uint32_t> code_list()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return codes;
    }
    std::vector<Frame> frame_list()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames;
    }
};

// A playback request of channel from begin to end whose frames and status reach sink.
inline KvNetRecordPlayParamEx play_span(Sink &sink, std::uint32_t channel, const KvNetRecordTime &begin,
                                        const KvNetRecordTime &end)
{
    KvNetRecordPlayParamEx p{};
    p.channel = channel;
    p.begin = begin;
    p.end = end;
    p.data_callback = &Sink::on_record_frame;
    p.status_callback = &Sink::on_status;
    p.user = &sink;
    return p;
}

// Starts the playback p on d and waits for the file end it reports to s; h
// gets the session. Run under ASSERT_NO_FATAL_FAILURE.
inline void play_to_the_end(Device &d, const KvNetRecordPlayParamEx &p, Sink &s, void *&h)
{
    h = KvNetStartRecordPlayV2(d.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return s.ends >= 1; }));
}

inline std::uint32_t frame_no(const Frame &f) { return kvnet::get_u32(f.data() + 8); }
inline std::uint8_t frame_kind(const Frame &f) { return f[4]; }
// Head without the number and time (the live streamer renumbers), and data.
inline bool same_media(const Frame &a, const Frame &b)
{
    return a.size() == b.size() && a[4] == b[4] && std::equal(a.begin() + 40, a.end(), b.begin() + 40) &&
           std::equal(a.begin() + 12, a.begin() + 16, b.begin() + 12);
}

} // namespace mediatest
