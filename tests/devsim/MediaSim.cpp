#include "MediaSim.h"

#include "KvNetMsg.h"
#include "KvTestSlowdown.h"
#include "media_pack.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>

namespace devsim {

namespace {

constexpr std::uint16_t main_live = 71;
constexpr std::uint16_t main_playback = 121;
constexpr std::uint16_t main_flow = 122;
constexpr std::uint16_t sub_more = 121;
constexpr std::uint16_t sub_pause = 122;
constexpr std::uint16_t main_control = 124;
constexpr std::uint16_t main_heartbeat = 32;
constexpr std::uint16_t event_repos_done = 1;
constexpr std::uint16_t event_no_data = 2;
constexpr std::uint16_t event_file_end = 4;
constexpr std::uint16_t media_keepalive_type = 6;
constexpr std::uint16_t talk_mains[] = {141, 142, 143, 145};
constexpr std::uint16_t main_half_duplex = 142;
constexpr int first_reverse_mode = 20;
constexpr int last_reverse_mode = 26;
constexpr int last_skip_mode = 9;
constexpr int playback_pace_ms = 8;
constexpr std::size_t frame_time_offset = 16;
constexpr std::size_t frame_pts_offset = 24;
constexpr std::size_t open_channel_offset = 4;
constexpr std::size_t open_begin_offset = 12;
constexpr std::size_t open_end_offset = 20;
constexpr std::size_t open_min_payload = 28;

std::vector<std::uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Offsets of the NAL units (after their start codes) and their ends.
std::vector<std::pair<std::size_t, std::size_t>> nal_units(const std::vector<std::uint8_t> &b)
{
    std::vector<std::size_t> starts;   // start code position
    std::vector<std::size_t> payload;  // first byte after the start code
    for (std::size_t i = 0; i + 3 <= b.size(); ++i) {
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) {
            starts.push_back(i > 0 && b[i - 1] == 0 ? i - 1 : i);
            payload.push_back(i + 3);
            i += 2;
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t k = 0; k < starts.size(); ++k)
        out.emplace_back(starts[k], k + 1 < starts.size() ? starts[k + 1] : b.size());
    return out;
}

// A time of the line's 8-byte form (year u16, month, day, hour, minute,
// second) as seconds since the epoch, read as UTC; 0 when out of range.
std::int64_t open_time_s(const std::uint8_t *p)
{
    std::tm tm{};
    tm.tm_year = int(kvnet::get_u16(p)) - 1900;
    tm.tm_mon = int(p[2]) - 1;
    tm.tm_mday = p[3];
    tm.tm_hour = p[4];
    tm.tm_min = p[5];
    tm.tm_sec = p[6];
    if (tm.tm_year < 70 || tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1)
        return 0;
    return std::int64_t(timegm(&tm));
}

} // namespace

std::string fixture_path(const std::string &name)
{
    const char *dir = std::getenv("KV_TEST_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/devsim/fixtures/" + name;
}

Frame make_frame(std::uint8_t type, std::uint32_t number, std::uint64_t time_us, const std::vector<std::uint8_t> &data,
                 std::uint16_t width, std::uint16_t height, std::uint8_t encode)
{
    Frame f(kvnet::frame_head_size + data.size(), 0);
    std::memcpy(f.data(), "KvFm", 4);
    f[4] = type;
    f[5] = encode;
    kvnet::put_u32(f.data() + 8, number);
    kvnet::put_u32(f.data() + 12, static_cast<std::uint32_t>(data.size()));
    kvnet::put_u64(f.data() + 16, time_us);
    kvnet::put_u16(f.data() + 32, width);
    kvnet::put_u16(f.data() + 34, height);
    if (!data.empty())
        std::memcpy(f.data() + kvnet::frame_head_size, data.data(), data.size());
    return f;
}

std::vector<Frame> load_video_fixture(const std::string &path, bool hevc, std::uint16_t width, std::uint16_t height)
{
    const std::vector<std::uint8_t> b = read_file(path);
    std::vector<Frame> frames;
    std::vector<std::uint8_t> au;
    bool au_has_vcl = false;
    bool au_key = false;
    auto flush = [&] {
        if (!au.empty() && au_has_vcl) {
            const std::uint32_t n = static_cast<std::uint32_t>(frames.size() + 1);
            frames.push_back(make_frame(au_key ? 'I' : 'P', n, fixture_base_time_us + std::uint64_t(n - 1) * fixture_frame_interval_us,
                                        au, width, height, hevc ? encode_h265 : encode_h264));
        }
        au.clear();
        au_has_vcl = false;
        au_key = false;
    };
    for (const auto &nal : nal_units(b)) {
        std::size_t p = nal.first;
        while (p < nal.second && b[p] == 0)
            ++p;
        p += 1; // the 01 of the start code
        if (p + 2 >= nal.second)
            continue;
        bool vcl = false;
        bool key = false;
        bool first_slice = false;
        if (hevc) {
            const int type = (b[p] >> 1) & 0x3F;
            vcl = type < 32;
            key = type >= 16 && type <= 21;
            first_slice = vcl && (b[p + 2] & 0x80);
            const bool suffix = type == 40;
            if ((!vcl && !suffix && au_has_vcl) || (first_slice && au_has_vcl))
                flush();
        } else {
            const int type = b[p] & 0x1F;
            vcl = type == 1 || type == 5;
            key = type == 5;
            first_slice = vcl && (b[p + 1] & 0x80);
            if (((type == 6 || type == 7 || type == 8 || type == 9) && au_has_vcl) || (first_slice && au_has_vcl))
                flush();
        }
        au.insert(au.end(), b.begin() + std::ptrdiff_t(nal.first), b.begin() + std::ptrdiff_t(nal.second));
        au_has_vcl = au_has_vcl || vcl;
        au_key = au_key || key;
    }
    flush();
    return frames;
}

std::vector<Frame> load_audio_fixture(const std::string &path, std::size_t frame_bytes)
{
    const std::vector<std::uint8_t> b = read_file(path);
    std::vector<Frame> frames;
    for (std::size_t off = 0; off + frame_bytes <= b.size(); off += frame_bytes) {
        const std::uint32_t n = static_cast<std::uint32_t>(frames.size() + 1);
        Frame f = make_frame('A', n, fixture_base_time_us + std::uint64_t(n - 1) * 40000,
                             std::vector<std::uint8_t>(b.begin() + std::ptrdiff_t(off),
                                                       b.begin() + std::ptrdiff_t(off + frame_bytes)),
                             0, 0, encode_g711u);
        kvnet::put_u32(f.data() + 32, 8000); // sample rate
        f[36] = 1;                           // channels
        f[37] = 8;                           // bits per sample
        frames.push_back(std::move(f));
    }
    return frames;
}

MediaDevice::MediaDevice(DeviceSim &sim) : sim_(sim) {}

MediaDevice::~MediaDevice()
{
    {
        std::lock_guard<std::recursive_mutex> lock(life_->mutex);
        life_->alive = false;
    }
    stop();
}

void MediaDevice::on(std::uint16_t main, Handler handler)
{
    sim_.on(main, [life = life_, handler = std::move(handler)](const Received &msg, Link &link) {
        std::lock_guard<std::recursive_mutex> lock(life->mutex);
        return life->alive ? handler(msg, link) : Action::silence();
    });
}

void MediaDevice::stop()
{
    {
        std::lock_guard<std::mutex> lock(pause_mutex_);
        stopping_ = true;
    }
    pause_cv_.notify_all();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        threads.swap(threads_);
        for (auto &p : playback_)
            p.second->cv.notify_all();
    }
    for (auto &t : threads)
        if (t.joinable())
            t.join();
}

void MediaDevice::spawn(std::function<void()> fn)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_)
        threads_.emplace_back(std::move(fn));
}

void MediaDevice::set_playback_ending(bool close_after_end, bool repos_after_no_data, bool empty_reopens)
{
    std::lock_guard<std::mutex> lock(mutex_);
    playback_close_after_end_ = close_after_end;
    playback_repos_after_no_data_ = repos_after_no_data;
    playback_empty_reopens_ = empty_reopens;
}

void MediaDevice::set_live_event(int every, std::uint16_t event)
{
    std::lock_guard<std::mutex> lock(mutex_);
    live_event_every_ = every;
    live_event_ = event;
}

void MediaDevice::script_live(std::vector<Frame> frames, int repeat, std::uint16_t ack, int drop_after, bool renumber)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        live_frames_ = std::move(frames);
        live_repeat_ = repeat;
        live_drop_after_ = drop_after;
        live_renumber_ = renumber;
    }
    on(main_live, [this, ack](const Received &msg, Link &) {
        Action a = Action::answer(msg, ack);
        a.block_flag = true;
        if (ack != 0)
            return a;
        const int link = msg.connection;
        // The open names the channel (u32) and the stream type (byte 4).
        const std::uint32_t channel = msg.payload.size() >= 5 ? kvnet::get_u32(msg.payload.data()) : 0;
        const std::uint8_t stream = msg.payload.size() >= 5 ? msg.payload[4] : 0;
        int drop = 0;
        int send_buffer = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto buffer = live_send_buffers_.find(channel);
            if (buffer != live_send_buffers_.end())
                send_buffer = buffer->second;
            if (first_live_link_ < 0) {
                first_live_link_ = link;
                drop = live_drop_after_;
            }
            live_links_.push_back(link);
            stream_links_.insert(link);
        }
        spawn([this, link, drop, channel, stream, send_buffer] {
            if (send_buffer > 0)
                sim_.set_send_buffer(link, send_buffer);
            std::vector<Frame> frames;
            int repeat = 1;
            bool renumber = true;
            int event_every = 0;
            std::uint16_t event = 0;
            std::uint64_t generation = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                auto own = live_channel_frames_.find({channel, stream});
                frames = own != live_channel_frames_.end() ? own->second : live_frames_;
                generation = live_channel_generation_[{channel, stream}];
                repeat = live_repeat_;
                renumber = live_renumber_;
                event_every = live_event_every_;
                event = live_event_;
            }
            std::uint32_t number = 0;
            int sent = 0;
            for (int r = 0; r < repeat && !stopping_; ++r)
                for (std::size_t i = 0; i < frames.size(); ++i) {
                    if (stopping_)
                        return;
                    // Pictures of the channel made again meanwhile (its image
                    // settings changed) take over at a key picture.
                    if (frames[i].size() > 4 && frames[i][4] == 'I') {
                        std::lock_guard<std::mutex> lock(mutex_);
                        const auto now = live_channel_generation_.find({channel, stream});
                        const auto own = live_channel_frames_.find({channel, stream});
                        if (now != live_channel_generation_.end() && now->second != generation &&
                            own != live_channel_frames_.end() && !own->second.empty()) {
                            generation = now->second;
                            frames = own->second;
                            if (i >= frames.size() || frames[i].size() <= 4 || frames[i][4] != 'I')
                                i = 0;
                        }
                    }
                    Frame f = frames[i];
                    if (drop && sent == drop) {
                        sim_.close_after_writes(link);
                        return;
                    }
                    ++number;
                    if (renumber) {
                        kvnet::put_u32(f.data() + 8, number);
                        kvnet::put_u64(f.data() + 16,
                                       fixture_base_time_us + std::uint64_t(number - 1) * fixture_frame_interval_us);
                    }
                    if (!sim_.send_frame(link, f))
                        return;
                    ++sent;
                    ++live_sent_;
                    if (event_every && sent % event_every == 0 && !sim_.send_event(link, event))
                        return;
                    if (const std::uint32_t pace = live_pace_us_.load())
                        std::this_thread::sleep_for(std::chrono::microseconds(pace));
                }
        });
        return a;
    });
}

void MediaDevice::set_live_channel_frames(std::uint32_t channel, std::uint8_t stream, std::vector<Frame> frames)
{
    std::lock_guard<std::mutex> lock(mutex_);
    live_channel_frames_[{channel, stream}] = std::move(frames);
    ++live_channel_generation_[{channel, stream}];
}

void MediaDevice::script_playback(std::vector<Frame> frames, std::uint16_t ack, int drop_after, bool no_data)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        playback_frames_ = std::move(frames);
        playback_drop_after_ = drop_after;
        playback_no_data_ = no_data;
    }
    on(main_playback, [this, ack](const Received &msg, Link &) {
        Action a = Action::answer(msg, ack);
        a.block_flag = true;
        if (ack != 0)
            return a;
        auto st = std::make_shared<playback_link>();
        int delay = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (playback_empty_reopens_ && first_playback_link_ >= 0) {
                a.drop_after = true;
                return a;
            }
            PlaybackOpen open;
            open.connection = msg.connection;
            if (msg.payload.size() >= open_min_payload) {
                open.channel = kvnet::get_u32(msg.payload.data() + open_channel_offset);
                open.begin_s = open_time_s(msg.payload.data() + open_begin_offset);
                open.end_s = open_time_s(msg.payload.data() + open_end_offset);
            }
            if (playback_refusal_) {
                if (const std::uint16_t refused = playback_refusal_(open.channel, open.begin_s)) {
                    opens_.push_back(open);
                    Action r = Action::answer(msg, refused);
                    r.block_flag = true;
                    return r;
                }
            }
            delay = playback_answer_delay_ ? playback_answer_delay_(open.channel, open.begin_s) : 0;
            if (delay < 0) {
                opens_.push_back(open);
                return Action::silence();
            }
            playback_[msg.connection] = st;
            stream_links_.insert(msg.connection);
            st->begin_s = playback_start_ ? playback_start_(open.channel, open.begin_s) : open.begin_s;
            st->end_s = open.end_s;
            st->channel = open.channel;
            st->open_index = opens_.size();
            opens_.push_back(open);
        }
        const int link = msg.connection;
        if (delay > 0) {
            spawn([this, link, st, a, delay] {
                if (pause_unless_stopped(delay) && sim_.send_action(link, a))
                    stream_playback(link, st);
            });
            return Action::silence();
        }
        spawn([this, link, st] { stream_playback(link, st); });
        return a;
    });
    on(main_flow, [this](const Received &msg, Link &) {
        std::shared_ptr<playback_link> st;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = playback_.find(msg.connection);
            if (it != playback_.end())
                st = it->second;
        }
        if (st) {
            std::lock_guard<std::mutex> lock(st->mutex);
            if (msg.head.sub == sub_more) {
                st->paused = false;
                ++st->mores;
            }
            else if (msg.head.sub == sub_pause)
                st->paused = true;
            st->cv.notify_all();
        }
        return Action::silence();
    });
    on(main_control, [this](const Received &msg, Link &) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = playback_.find(msg.connection);
        if (it != playback_.end()) {
            std::lock_guard<std::mutex> l(it->second->mutex);
            it->second->mode = msg.head.sub;
            if (it->second->open_index < opens_.size())
                opens_[it->second->open_index].mode = msg.head.sub;
        }
        return Action::silence();
    });
    // The device's own connection keeps its login alive with heartbeats that
    // the device answers; on a stream link the stream itself is the answer.
    on(main_heartbeat, [this](const Received &msg, Link &) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stream_links_.count(msg.connection))
            return Action::silence();
        return Action::answer(msg, 0);
    });
}

void MediaDevice::set_playback_timing(std::uint32_t interval_us, std::uint32_t pace_us, std::size_t max_frames)
{
    std::lock_guard<std::mutex> lock(mutex_);
    timed_interval_us_ = interval_us;
    timed_pace_us_ = pace_us;
    timed_max_frames_ = max_frames;
}

void MediaDevice::set_playback_refusal(std::function<std::uint16_t(std::uint32_t, std::int64_t)> refusal)
{
    std::lock_guard<std::mutex> lock(mutex_);
    playback_refusal_ = std::move(refusal);
}

void MediaDevice::set_playback_answer_delay(std::function<int(std::uint32_t, std::int64_t)> delay)
{
    std::lock_guard<std::mutex> lock(mutex_);
    playback_answer_delay_ = std::move(delay);
}

bool MediaDevice::pause_unless_stopped(int ms)
{
    std::unique_lock<std::mutex> lock(pause_mutex_);
    return !pause_cv_.wait_for(lock, kvtest::scaledMs(ms), [&] { return stopping_.load(); });
}

void MediaDevice::set_playback_start(std::function<std::int64_t(std::uint32_t, std::int64_t)> start)
{
    std::lock_guard<std::mutex> lock(mutex_);
    playback_start_ = std::move(start);
}

void MediaDevice::set_playback_pictures(std::function<PictureSource(std::uint32_t)> make, std::size_t key_interval)
{
    std::lock_guard<std::mutex> lock(mutex_);
    playback_pictures_ = std::move(make);
    picture_key_interval_ = std::max<std::size_t>(1, key_interval);
}

void MediaDevice::set_playback_end(std::function<std::int64_t(std::uint32_t, std::int64_t)> end)
{
    std::lock_guard<std::mutex> lock(mutex_);
    playback_end_ = std::move(end);
}

std::vector<MediaDevice::PlaybackOpen> MediaDevice::playback_opens()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return opens_;
}

int MediaDevice::open_live_links()
{
    std::vector<int> links;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        links = live_links_;
    }
    return count_open(links);
}

int MediaDevice::count_open(const std::vector<int> &links)
{
    int open = 0;
    for (int link : links) {
        int mode = 0;
        bool key = false;
        if (sim_.link_state(link, mode, key))
            ++open;
    }
    return open;
}

int MediaDevice::open_playback_links()
{
    std::vector<int> links;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto &p : playback_)
            links.push_back(p.first);
    }
    return count_open(links);
}

std::vector<Frame> MediaDevice::playback_sent(int connection)
{
    std::shared_ptr<playback_link> st;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = playback_.find(connection);
        if (it == playback_.end())
            return {};
        st = it->second;
    }
    std::lock_guard<std::mutex> lock(st->mutex);
    return st->sent;
}

void MediaDevice::stream_playback(int link, std::shared_ptr<playback_link> st)
{
    std::vector<Frame> all;
    int drop = 0;
    bool no_data = false;
    bool close_after_end = false;
    bool repos_after_no_data = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        all = playback_frames_;
        no_data = playback_no_data_;
        close_after_end = playback_close_after_end_;
        repos_after_no_data = playback_repos_after_no_data_;
        if (first_playback_link_ < 0) {
            first_playback_link_ = link;
            drop = playback_drop_after_;
        }
    }
    auto wait_unpaused = [&] {
        std::unique_lock<std::mutex> lock(st->mutex);
        st->cv.wait(lock, [&] { return !st->paused || stopping_; });
        return !stopping_;
    };
    if (!wait_unpaused())
        return;
    if (no_data) {
        sim_.send_event(link, event_no_data);
        if (!repos_after_no_data || !sim_.send_event(link, event_repos_done))
            return;
        // Plays on the next request for data.
        std::unique_lock<std::mutex> lock(st->mutex);
        const int seen = st->mores;
        st->cv.wait(lock, [&] { return st->mores > seen || stopping_; });
        if (stopping_)
            return;
    }
    int mode = 0;
    {
        std::lock_guard<std::mutex> lock(st->mutex);
        mode = st->mode;
    }
    std::uint32_t timed_interval_us = 0;
    bool pictures = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        timed_interval_us = timed_interval_us_;
        pictures = bool(playback_pictures_);
    }
    if (timed_interval_us && pictures) {
        stream_recorded_playback(link, st, mode);
        return;
    }
    if (timed_interval_us) {
        stream_timed_playback(link, st, all, mode);
        return;
    }
    std::vector<Frame> frames;
    if (mode == 0) {
        frames = all;
    } else {
        std::vector<Frame> keys;
        for (const Frame &f : all)
            if (f[4] == 'I')
                keys.push_back(f);
        int step = 1;
        if (mode >= 1 && mode <= last_skip_mode)
            step = mode;
        else if (mode >= first_reverse_mode && mode <= last_reverse_mode) {
            std::reverse(keys.begin(), keys.end());
            step = mode - first_reverse_mode + 1;
        }
        for (std::size_t i = 0; i < keys.size(); i += std::size_t(step))
            frames.push_back(keys[i]);
    }
    int sent = 0;
    for (const Frame &f : frames) {
        if (!wait_unpaused())
            return;
        if (drop && sent == drop) {
            sim_.close_after_writes(link);
            return;
        }
        if (!sim_.send_frame(link, f))
            return;
        {
            std::lock_guard<std::mutex> lock(st->mutex);
            st->sent.push_back(f);
        }
        ++sent;
        // A recording plays out at a pace, so that a pause can take effect.
        std::this_thread::sleep_for(std::chrono::milliseconds(playback_pace_ms));
    }
    if (sim_.send_event(link, event_file_end) && close_after_end)
        sim_.close_after_writes(link);
}

void MediaDevice::script_talk(std::vector<Frame> audio, std::uint16_t ack)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        talk_audio_ = std::move(audio);
    }
    for (std::uint16_t m : talk_mains) {
        on(m, [this, ack](const Received &msg, Link &) {
            Action a = Action::answer(msg, ack);
            a.block_flag = true;
            if (ack != 0)
                return a;
            a.receive_frames = true;
            const int link = msg.connection;
            const bool half = msg.head.main == main_half_duplex;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                stream_links_.insert(link);
            }
            spawn([this, link, half] {
                std::vector<Frame> audio;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    audio = talk_audio_;
                }
                for (const Frame &f : audio) {
                    if (stopping_)
                        return;
                    if (half && !sim_.send_event(link, media_keepalive_type))
                        return;
                    if (!sim_.send_frame(link, f))
                        return;
                }
            });
            return a;
        });
    }
}

void MediaDevice::stream_timed_playback(int link, std::shared_ptr<playback_link> st, const std::vector<Frame> &all,
                                        int mode)
{
    std::uint32_t interval_us = 0;
    std::uint32_t pace_us = 0;
    std::size_t max_frames = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        interval_us = timed_interval_us_;
        pace_us = timed_pace_us_;
        max_frames = timed_max_frames_;
    }
    const bool reverse = mode >= first_reverse_mode && mode <= last_reverse_mode;
    const bool keys_only = mode != 0;
    std::size_t step = 1;
    if (mode >= 1 && mode <= last_skip_mode)
        step = std::size_t(mode);
    else if (reverse)
        step = std::size_t(mode - first_reverse_mode + 1);
    std::vector<std::size_t> picks; // positions in the fixture that this mode sends
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!keys_only || all[i][4] == 'I')
            picks.push_back(i);
    if (all.empty() || picks.empty()) {
        sim_.send_event(link, event_file_end);
        return;
    }
    const std::int64_t begin_us = st->begin_s * 1000000;
    const std::int64_t span_us = st->end_s > st->begin_s ? (st->end_s - st->begin_s) * 1000000 : 0;
    std::uint32_t number = 0;
    std::size_t sent = 0;
    for (std::size_t loop = 0;; ++loop) {
        for (std::size_t k = 0; k < picks.size(); k += step) {
            const std::size_t pos = reverse ? picks.size() - 1 - k : k;
            const std::int64_t offset_us =
                std::int64_t(loop * all.size() + (reverse ? all.size() - 1 - picks[pos] : picks[pos])) *
                std::int64_t(interval_us);
            if ((span_us && offset_us >= span_us) || (max_frames && sent >= max_frames)) {
                sim_.send_event(link, event_file_end);
                return;
            }
            const std::uint64_t t = std::uint64_t(reverse ? begin_us - offset_us : begin_us + offset_us);
            if (!send_timed(link, *st, all[picks[pos]], ++number, t, pace_us))
                return;
            ++sent;
        }
    }
}

bool MediaDevice::send_timed(int link, playback_link &st, Frame f, std::uint32_t number, std::uint64_t time_us,
                             std::uint32_t pace_us)
{
    {
        std::unique_lock<std::mutex> lock(st.mutex);
        st.cv.wait(lock, [&] { return !st.paused || stopping_; });
        if (stopping_)
            return false;
    }
    kvnet::put_u32(f.data() + 8, number);
    kvnet::put_u64(f.data() + frame_time_offset, time_us);
    kvnet::put_u64(f.data() + frame_pts_offset, time_us); // the player paces by this one
    if (!sim_.send_frame(link, f))
        return false;
    if (pace_us)
        std::this_thread::sleep_for(std::chrono::microseconds(pace_us));
    return true;
}

void MediaDevice::stream_recorded_playback(int link, std::shared_ptr<playback_link> st, int mode)
{
    std::uint32_t interval_us = 0;
    std::uint32_t pace_us = 0;
    std::size_t max_frames = 0;
    std::size_t key_interval = 1;
    std::function<PictureSource(std::uint32_t)> make_source;
    std::function<std::int64_t(std::uint32_t, std::int64_t)> start_of;
    std::function<std::int64_t(std::uint32_t, std::int64_t)> end_of;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        interval_us = timed_interval_us_;
        pace_us = timed_pace_us_;
        max_frames = timed_max_frames_;
        key_interval = picture_key_interval_;
        make_source = playback_pictures_;
        start_of = playback_start_;
        end_of = playback_end_;
    }
    // An encoder of its own per link, opened outside the device's lock.
    const PictureSource source = make_source(st->channel);
    const bool reverse = mode >= first_reverse_mode && mode <= last_reverse_mode;
    const bool keys_only = mode != 0;
    std::uint64_t step = 1; // key pictures: every step-th one
    if (mode >= 1 && mode <= last_skip_mode)
        step = std::uint64_t(mode);
    else if (reverse)
        step = std::uint64_t(mode - first_reverse_mode + 1);
    const std::int64_t limit_us =
        st->end_s > st->begin_s ? st->end_s * 1000000 : std::numeric_limits<std::int64_t>::max();
    // Pictures one interval apart from the start of each recording played;
    // with key pictures only, every step-th key picture.
    const std::int64_t stride_us = std::int64_t(interval_us) * std::int64_t(keys_only ? key_interval * step : 1);
    std::uint32_t number = 0;
    std::size_t sent = 0;
    std::int64_t start_s = st->begin_s;
    for (;;) {
        std::int64_t seg_end_us = limit_us;
        if (end_of && !reverse)
            seg_end_us = std::min(seg_end_us, end_of(st->channel, start_s) * 1000000);
        const std::int64_t start_us = start_s * 1000000;
        for (std::int64_t k = 0;; ++k) {
            const std::int64_t offset_us = k * stride_us;
            const std::int64_t t = reverse ? start_us - offset_us : start_us + offset_us;
            if ((reverse ? start_us - t >= limit_us - start_us : t >= seg_end_us) || t < 0 ||
                (max_frames && sent >= max_frames)) {
                break;
            }
            const bool key = keys_only || (std::uint64_t(k) % key_interval) == 0;
            Frame f = source(std::uint64_t(t), key);
            if (f.size() <= kvnet::frame_head_size)
                break; // no picture could be made: the recording ends here
            if (!send_timed(link, *st, std::move(f), ++number, std::uint64_t(t), pace_us))
                return;
            ++sent;
        }
        if (reverse || !end_of || !start_of || seg_end_us >= limit_us || (max_frames && sent >= max_frames))
            break;
        // The next recording within the asked span, if any.
        const std::int64_t next_s = start_of(st->channel, seg_end_us / 1000000);
        if (end_of(st->channel, next_s) <= next_s || next_s * 1000000 >= limit_us)
            break;
        start_s = next_s;
    }
    sim_.send_event(link, event_file_end);
}

} // namespace devsim
