// Streams of the frame buffer: the registry that names them, the write path
// with its clock and status filter, and the key-frame index of audio/video
// streams.
#include "buffer_internal.h"

#include <cstring>

namespace kv_buffer {

namespace {
constexpr std::size_t kCodecByte = 5;
bool restricted_codec(uint8_t c) { return c >= 3 && c <= 6; }
} // namespace

uint64_t head_u64(const uint8_t *head, std::size_t at)
{
    uint64_t v = 0;
    std::memcpy(&v, head + at, sizeof v); // the head is in host (little-endian) order
    return v;
}

// ---- registry ----

stream_manager &stream_manager::instance()
{
    // Never destroyed: a writer or reader held by a static object releases
    // its stream after main, and the stream's deleter takes the registry.
    static stream_manager *m = new stream_manager;
    return *m;
}

std::shared_ptr<stream_base> stream_manager::find_or_create(const std::string &key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped)
        return {};
    auto it = m_streams.find(key);
    if (it != m_streams.end()) {
        if (std::shared_ptr<stream_base> s = it->second.lock())
            return s;
    }
    if (key.size() < 2)
        return {};
    stream_base *raw = nullptr;
    if (key.compare(0, 2, "av") == 0)
        raw = new av_stream;
    else if (key.compare(0, 8, "dualtalk") == 0)
        raw = new dualtalk_stream;
    else
        return {};
    std::shared_ptr<stream_base> s(raw, [this, key](stream_base *p) { delete_stream(p, key); });
    m_streams[key] = s;
    return s;
}

void stream_manager::delete_stream(stream_base *s, const std::string &key)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_streams.find(key);
        // A live entry belongs to a newer stream of the same key.
        if (it != m_streams.end() && it->second.expired())
            m_streams.erase(it);
    }
    delete s;
}

void stream_manager::stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
}

void stream_manager::report(hl::json::document &out)
{
    std::vector<std::shared_ptr<stream_base>> keep; // released after the registry mutex
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped)
        return;
    auto &a = out.GetAllocator();
    for (auto &kv : m_streams) {
        std::shared_ptr<stream_base> s = kv.second.lock();
        if (!s)
            continue;
        keep.push_back(s);
        rapidjson::Value obj(rapidjson::kObjectType);
        if (!is_stop())
            s->report(obj, a);
        out.AddMember(rapidjson::Value(kv.first.c_str(), a), obj, a);
    }
}

void stream_base::report(rapidjson::Value &obj, rapidjson::Document::AllocatorType &a)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto t = now();
    obj.AddMember("now_tick_time", rapidjson::Value(micros_between(create_tick, t)), a);
    obj.AddMember("write_tick_time", rapidjson::Value(write_time), a);
    obj.AddMember("last_I_tick_time", rapidjson::Value(last_video_time), a);
    for (const auto &kv : read_info) {
        rapidjson::Value r(rapidjson::kObjectType);
        r.AddMember("is_reading", kv.second->reading, a);
        r.AddMember("is_callback", kv.second->is_callback, a);
        r.AddMember("read_tick_time", rapidjson::Value(kv.second->read_tick_time), a);
        obj.AddMember(rapidjson::Value(kv.first.c_str(), a), r, a);
    }
}

// ---- writer ----

std::shared_ptr<sync_write_mid> stream_base::create_writer(const hl::json::shared_value &writer_id)
{
    if (is_stop())
        return {};
    std::lock_guard<std::mutex> lock(mutex);
    // One writer in the stream's whole life.
    if (one_writer_made)
        return {};
    id = writer_id;
    one_writer_made = true;
    return std::make_shared<sync_write_mid>(shared_from_this());
}

bool stream_base::status_filter(const hl::buffer_view &first)
{
    const status_callback cb = extern_info_instance();
    if (!cb)
        return true;
    if (first.size < kFrameHeadSize) {
        print_line("[%s]F:%s, L:%d first data size < %zu\n", "NEW BUFFER", "filde_mjpeg", 492, kFrameHeadSize);
        return true;
    }
    const bool restricted = restricted_codec(first.data[kCodecByte]);
    hl::json::shared_value report_id;
    bool pass = true;
    bool notify = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (accepting && restricted) {
            accepting = false;
            notify = true;
            pass = false;
        } else if (!accepting && restricted) {
            pass = false;
        } else if (!accepting && !restricted) {
            accepting = true;
            notify = true;
        }
        report_id = id;
    }
    if (notify)
        (*cb)(report_id ? report_id : hl::json::null_value(), pass);
    return pass;
}

uint64_t stream_base::advance_clock()
{
    const auto t = now();
    const int64_t result = clock_time < 0 ? 0 : clock_time + static_cast<int64_t>(micros_between(clock_tick, t));
    clock_time = result;
    clock_tick = t;
    write_tick = t;
    return static_cast<uint64_t>(result);
}

void stream_base::write(const hl::buffer_view *g1, std::size_t n1, const hl::buffer_view *g2, std::size_t n2,
                        const hl::buffer_view *g3, std::size_t n3)
{
    if (is_stop() || !g1 || n1 == 0)
        return;
    auto sum = [](const hl::buffer_view *g, std::size_t n) {
        std::size_t s = 0;
        for (std::size_t i = 0; g && i < n; ++i)
            s += g[i].size;
        return s;
    };
    const std::size_t s1 = sum(g1, n1);
    const std::size_t s2 = sum(g2, n2);
    const std::size_t s3 = sum(g3, n3);
    if (s1 == 0)
        return;
    if (!status_filter(g1[0]))
        return;
    const hl::shared_buffer block = allocator::instance().allocate(s1 + s2 + s3);
    if (!block.data) {
        print_line("[%s]F:%s, L:%d buffer no free!!!\n", "NEW BUFFER", "alloc_and_copy", 175);
        return;
    }
    uint8_t *at = const_cast<uint8_t *>(block.data);
    auto copy = [&at](const hl::buffer_view *g, std::size_t n) {
        for (std::size_t i = 0; g && i < n; ++i) {
            if (g[i].size)
                std::memcpy(at, g[i].data, g[i].size);
            at += g[i].size;
        }
    };
    copy(g1, n1);
    copy(g2, n2);
    copy(g3, n3);
    hl::shared_buffer first{block.data, block.owner, s1};
    shared_view second;
    shared_view third;
    if (s2)
        second = {block.owner, block.data + s1, s2};
    if (s3)
        third = {block.owner, block.data + s1 + s2, s3};

    std::vector<read_callback> finished; // destroyed after the stream mutex
    {
        std::lock_guard<std::mutex> lock(mutex);
        prune();
        write_time = advance_clock();
        ++seq;
        frames.push_back({write_time, seq, weaken(first), weaken(second), weaken(third)});
        on_write(write_time, first, second, seq);
        const std::size_t n = waiters.size();
        for (std::size_t i = 0; i < n; ++i) {
            waiter w = std::move(waiters.front());
            waiters.pop_front();
            read_nolock(w.cb, *w.reader);
            finished.push_back(std::move(w.cb));
        }
    }
}

void stream_base::prune()
{
    while (!frames.empty()) {
        if (allocator::instance().is_current(frames.front().part1)) {
            drop_index_before(frames.front().time);
            return;
        }
        frames.pop_front();
    }
    clear_index();
}

frame_entry *stream_base::frame_by_seq(uint64_t s)
{
    if (frames.empty() || s < frames.front().seq || s > frames.back().seq)
        return nullptr;
    return &frames[static_cast<std::size_t>(s - frames.front().seq)];
}

void stream_base::drop_index_before(uint64_t) {}

void stream_base::on_write(uint64_t, const hl::shared_buffer &, const shared_view &, uint64_t) {}

void stream_base::capture(const std::string &, std::vector<weak_buffer> &) {}

// ---- audio/video bookkeeping ----

void av_stream::on_write(uint64_t t, const hl::shared_buffer &first, const shared_view &second, uint64_t s)
{
    if (first.size < kFrameHeadSize)
        return;
    const char kind = frame_kind(first.data);
    if (kind == 'I' || kind == 'V')
        last_video_time = t;
    if (kind == 'I') {
        index.push_back({t, {}, {}, {}, s});
        key_first = first;
        key_second = second;
    } else if (kind == 'V') {
        index.push_back({t, key_first, key_second, {}, s});
    } else if (kind == 'A') {
        audio_first = first;
        audio_second = second;
    }
}

void av_stream::drop_index_before(uint64_t t)
{
    // Entries whose frame left the list go too, also when times are equal.
    const uint64_t oldest = frames.empty() ? UINT64_MAX : frames.front().seq;
    while (!index.empty() && (index.front().time < t || index.front().seq < oldest))
        index.pop_front();
}

encode_info av_stream::get_encode_info() { return {key_first, audio_first}; }

} // namespace kv_buffer
