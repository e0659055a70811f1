/*
 * Plays the download side of a recorder. The handler that script() installs parses a request,
 * records it, answers with an ack and, when that ack is 0, starts a thread that streams the
 * entries on the request's link. Each thread copies the recordings, the faults and the pause under
 * the mutex as it starts, so a later change to these reaches only later requests. The threads use
 * this object and the simulator, so stop() has to join them while both still exist.
 */
#include "DownloadSim.h"

#include "KvNetMsg.h"
#include "media_pack.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

namespace devsim {

namespace {
constexpr std::uint16_t main_download = 131;
constexpr std::uint16_t end_mark_event = 3;
constexpr std::size_t request_head_size = 24;
constexpr std::size_t old_entry_size = 56;
constexpr std::size_t new_entry_size = 76;
constexpr std::uint64_t us_per_s = 1000000;

// Reads seven bytes: the year as a 16-bit number, then one byte each for month, day, hour, minute
// and second. The caller makes sure they are there.
KvNetRecordTime read_time(const std::uint8_t *p)
{
    KvNetRecordTime t{};
    t.year = kvnet::get_u16(p);
    t.month = p[2];
    t.day = p[3];
    t.hour = p[4];
    t.minute = p[5];
    t.second = p[6];
    return t;
}

// Drops the part below a second: 1500000 us gives 1970-01-01 00:00:01. Two times within the same
// second therefore become the same record time.
KvNetRecordTime utc_record_time(std::uint64_t us)
{
    const std::time_t s = static_cast<std::time_t>(us / us_per_s);
    std::tm tm{};
    gmtime_r(&s, &tm);
    KvNetRecordTime t{};
    t.year = std::uint16_t(tm.tm_year + 1900);
    t.month = std::uint8_t(tm.tm_mon + 1);
    t.day = std::uint8_t(tm.tm_mday);
    t.hour = std::uint8_t(tm.tm_hour);
    t.minute = std::uint8_t(tm.tm_min);
    t.second = std::uint8_t(tm.tm_sec);
    return t;
}

bool same_time(const KvNetRecordTime &a, const KvNetRecordTime &b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}
} // namespace

// Inverse of utc_record_time to the whole second. timegm reads the fields as UTC, so the result
// does not depend on the time zone of the test machine.
std::uint64_t record_time_seconds(const KvNetRecordTime &t)
{
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    return static_cast<std::uint64_t>(timegm(&tm));
}

// With 10 seconds and frame_us 40000 this makes 250 frames, numbered 1 to 250, the last one at
// from_us + 9.96 s. With three pictures, frame 4 repeats the first one. The head fields at 8, 16
// and 24 are overwritten, so each picture must hold at least 32 bytes.
DownloadRecording looped_recording(const std::vector<Frame> &pictures, std::uint64_t from_us, int seconds,
                                   std::uint32_t frame_us)
{
    DownloadRecording r;
    // Widened before the multiplication: 5000 seconds are already 5000000000 us, more than 32 bits
    // hold.
    const std::uint64_t span_us = std::uint64_t(seconds) * us_per_s;
    r.end = utc_record_time(from_us + span_us);
    // Guards the division and the modulo below; the result then has its end time but no frames.
    if (pictures.empty() || frame_us == 0)
        return r;
    const std::uint64_t total = span_us / frame_us;
    r.frames.reserve(total);
    for (std::uint64_t n = 0; n < total; ++n) {
        Frame f = pictures[n % pictures.size()];
        const std::uint64_t t = from_us + n * frame_us;
        kvnet::put_u32(f.data() + 8, std::uint32_t(n + 1));
        kvnet::put_u64(f.data() + 16, t);
        kvnet::put_u64(f.data() + 24, t);
        r.frames.push_back(std::move(f));
    }
    return r;
}

// A payload of 156 bytes holds the 24-byte head, one 76-byte entry and one 56-byte entry. A head
// alone is accepted and gives no entries. When an entry is cut short, the result is false but out
// already holds the fields read so far.
bool parse_download_request(const Received &msg, DownloadRequest &out)
{
    const auto &p = msg.payload;
    if (msg.head.main != main_download || p.size() < request_head_size)
        return false;
    out = DownloadRequest();
    out.connection = msg.connection;
    out.by_time = msg.head.reserved == 1;
    out.head_size = kvnet::get_u32(p.data());
    out.login_value = kvnet::get_u32(p.data() + 4);
    out.channel = kvnet::get_u32(p.data() + 8);
    out.stream_type = p[12];
    out.new_form_flag = p[13];
    out.request_word = kvnet::get_u32(p.data() + 20);
    std::size_t at = request_head_size;
    while (at + 4 <= p.size()) {
        // 56-byte entries say so in their size field; every other form is sent as 76 bytes.
        const std::size_t n = kvnet::get_u32(p.data() + at) == old_entry_size ? old_entry_size : new_entry_size;
        if (at + n > p.size())
            return false;
        out.entries.emplace_back(p.begin() + long(at), p.begin() + long(at + n));
        at += n;
    }
    // One to three bytes left over end the loop without forming an entry, and make the request
    // malformed.
    return at == p.size();
}

DownloadDevice::DownloadDevice(DeviceSim &sim) : sim_(sim)
{
    // The login link stays up through long transfers: heartbeats are answered
    // (a silent device would have the client log in again, and a download
    // running meanwhile would ask for its data once more).
    sim_.on(32, [](const Received &msg, Link &) { return Action::answer(msg, 0); });
}

DownloadDevice::~DownloadDevice() { stop(); }

// The flag is set before the mutex is taken, and the handler tests it under the same mutex, so no
// thread can be added after the swap. Joining happens outside the lock because the streaming
// threads need the mutex to finish. A second call finds an empty list.
void DownloadDevice::stop()
{
    stopping_ = true;
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        threads.swap(threads_);
        cv_.notify_all();
    }
    for (auto &t : threads)
        if (t.joinable())
            t.join();
}

void DownloadDevice::drop_first_after(int frames)
{
    std::lock_guard<std::mutex> lock(mutex_);
    drop_after_ = frames;
}

void DownloadDevice::hold_first_after(int frames)
{
    std::lock_guard<std::mutex> lock(mutex_);
    hold_after_ = frames;
}

// The flag stays set, so a hold reached after this call ends at once.
void DownloadDevice::release()
{
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    cv_.notify_all();
}

void DownloadDevice::set_frame_pause_ms(int ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pause_ms_ = ms;
}

std::vector<DownloadRequest> DownloadDevice::requests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<Frame> DownloadDevice::sent(int connection)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Frame> out;
    for (const auto &s : sent_)
        if (s.first == connection)
            out.push_back(s.second);
    return out;
}

void DownloadDevice::script(std::vector<DownloadRecording> recordings, std::uint16_t ack)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        recordings_ = std::move(recordings);
    }
    sim_.on(main_download, [this, ack](const Received &msg, Link &) {
        DownloadRequest req;
        // A malformed request gets ack 1 and is not recorded; it uses up neither a refusal nor the
        // place of the first link.
        if (!parse_download_request(msg, req))
            return Action::answer(msg, 1);
        bool first = false;
        std::uint16_t answer = ack;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(req);
            // A refused request is recorded too, but does not count as the first one: with one
            // refusal set, the drop and hold faults apply to the second request.
            if (refuse_first_ > 0) {
                --refuse_first_;
                answer = refuse_ack_;
            }
        }
        Action a = Action::answer(msg, answer);
        a.block_flag = true;
        if (answer != 0)
            return a;
        std::lock_guard<std::mutex> lock(mutex_);
        first = !first_seen_;
        first_seen_ = true;
        if (!stopping_)
            threads_.emplace_back([this, req, first] { stream(req, first); });
        return a;
    });
}

void DownloadDevice::refuse_first(int requests, std::uint16_t ack)
{
    std::lock_guard<std::mutex> lock(mutex_);
    refuse_first_ = requests;
    refuse_ack_ = ack;
}

// Builds the envelope from a copy whose length field at 12 matches its data, then puts the four
// original bytes back into the finished envelope. A 140-byte frame with a 40-byte head is built
// with length 100 and sent with whatever length f claims.
bool DownloadDevice::send_lying_frame(int link, const Frame &f)
{
    Frame honest = f;
    kvnet::put_u32(honest.data() + 12, static_cast<std::uint32_t>(f.size() - kvnet::frame_head_size));
    std::vector<std::uint8_t> out;
    if (kvnet::build_frame_envelope(honest.data(), honest.size(), kvnet::mode_srp_gcm, nullptr, 1,
                                    kvnet::next_frame_inner_seq(), out) != 0)
        return false;
    // The frame head lies behind the outer message head, the envelope block and the inner message
    // head. Patching the bytes in place works because the envelope is built without a key.
    const std::size_t head_at = kvnet::msg_head_size + kvnet::envelope_block_gcm + kvnet::msg_head_size;
    std::memcpy(out.data() + head_at + 12, f.data() + 12, 4);
    return sim_.send_raw(link, out);
}

void DownloadDevice::set_pictures(std::function<MediaDevice::PictureSource(std::uint32_t channel)> make,
                                  std::uint32_t frame_us,
                                  std::function<std::int64_t(std::uint32_t channel, std::int64_t start_s)> begin_at,
                                  std::function<std::int64_t(std::uint32_t channel, std::int64_t start_s)> end_at)
{
    std::lock_guard<std::mutex> lock(mutex_);
    make_pictures_ = std::move(make);
    picture_us_ = frame_us;
    begin_at_ = std::move(begin_at);
    end_at_ = std::move(end_at);
}

// For an entry from 100 to 200 and a recording from 120 to 180, pictures run from 120 up to but
// not including 180: 1500 of them at 40000 us. These frames are not listed by sent(), and the
// drop, hold and pause settings do not touch them.
bool DownloadDevice::stream_made(int link, std::uint32_t channel, std::int64_t from_s, std::int64_t to_s)
{
    std::function<MediaDevice::PictureSource(std::uint32_t)> make;
    std::uint32_t frame_us = 0;
    std::int64_t begin_s = from_s;
    std::int64_t end_s = to_s;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        make = make_pictures_;
        frame_us = picture_us_;
        // Both callbacks run with the mutex held, so they must not call back into this device. The
        // end is looked up from the clamped begin, not from the entry's start.
        if (begin_at_)
            begin_s = std::max(from_s, begin_at_(channel, from_s));
        if (end_at_)
            end_s = std::min(to_s, end_at_(channel, begin_s));
    }
    // Having nothing to send is no failure: the caller still sends the end mark.
    if (!make || frame_us == 0 || end_s <= begin_s)
        return true;
    const MediaDevice::PictureSource source = make(channel);
    std::uint32_t number = 0;
    for (std::uint64_t t = std::uint64_t(begin_s) * us_per_s; t < std::uint64_t(end_s) * us_per_s; t += frame_us) {
        if (stopping_)
            return false;
        // The source is told which picture is the first of the entry. An empty frame from it ends
        // the whole request, without an end mark.
        Frame f = source(t, number == 0);
        if (f.empty())
            return false;
        kvnet::put_u32(f.data() + 8, ++number);
        kvnet::put_u64(f.data() + 24, t);
        if (!sim_.send_frame(link, f))
            return false;
    }
    return true;
}

// Runs on its own thread, one per accepted request. Entries are served in the order requested, and
// count runs on across them, so a drop after 5 frames can fall in the second entry.
void DownloadDevice::stream(DownloadRequest req, bool first)
{
    std::vector<DownloadRecording> recs;
    int drop = 0;
    int hold = 0;
    int pause = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        recs = recordings_;
        if (first) {
            drop = drop_after_;
            hold = hold_after_;
        }
        pause = pause_ms_;
    }
    const int link = req.connection;
    int count = 0;
    for (const auto &e : req.entries) {
        const KvNetRecordTime start = read_time(e.data() + 4);
        const KvNetRecordTime end = read_time(e.data() + 12);
        // Only the end time selects a recording, and of several with the same end the last one
        // wins. The pointer goes into the local copy, so a new script() call cannot invalidate it.
        const DownloadRecording *rec = nullptr;
        for (const auto &r : recs)
            if (same_time(r.end, end))
                rec = &r;
        if (!rec) {
            if (!make_pictures_)
                continue;
            if (!stream_made(link, req.channel, std::int64_t(record_time_seconds(start)),
                             std::int64_t(record_time_seconds(end))) ||
                !sim_.send_event(link, end_mark_event))
                return;
            continue;
        }
        const std::uint64_t from_us = record_time_seconds(start) * us_per_s;
        for (const Frame &f : rec->frames) {
            if (stopping_)
                return;
            // A frame stamped exactly at the start time is sent; earlier ones are skipped and do
            // not count towards a drop or hold.
            if (kvnet::get_u64(f.data() + 16) < from_us)
                continue;
            // Tested before the next frame goes out: with 5, the sixth frame triggers the drop. A
            // recording of exactly 5 frames therefore still gets its end mark. The link closes
            // only after the queued bytes are written.
            if (drop && count == drop) {
                sim_.close_after_writes(link);
                return;
            }
            if (hold && count == hold) {
                std::unique_lock<std::mutex> lock(mutex_);
                // The link stays open and silent meanwhile. After release() the thread ends, so
                // the remaining frames are never sent.
                cv_.wait(lock, [this] { return released_ || stopping_.load(); });
                return;
            }
            if (pause)
                std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            if (kvnet::frame_length(f.data()) != f.size()) {
                // A head that lies about the frame's size: on the first link only,
                // in a plain frame envelope built around the bytes as they are.
                if (first && !send_lying_frame(link, f))
                    return;
                // Such a frame is neither counted nor listed by sent().
                continue;
            }
            if (!sim_.send_frame(link, f))
                return;
            ++count;
            std::lock_guard<std::mutex> lock(mutex_);
            sent_.emplace_back(link, f);
        }
        if (rec->end_mark && !sim_.send_event(link, end_mark_event))
            return;
    }
}

} // namespace devsim
