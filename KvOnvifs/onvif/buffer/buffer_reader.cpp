// Readers of the frame buffer: the starting point, the read step that hands
// one frame at a time to the reader's executor, the snapshots (latest frame,
// capture) and the registry of force-share tokens.
#include "buffer_internal.h"

#include <boost/asio/post.hpp>

#include <algorithm>

namespace kv_buffer {

namespace {

void add_waiter(stream_base &s, const read_callback &cb, asyn_read_mid &r) { s.waiters.push_back({r.name, &r, cb}); }

bool locks(const weak_view &v) { return !v.owner.expired() && lock(v).data != nullptr; }

} // namespace

// ---- force-share tokens ----

force_shared_manager &force_shared_manager::instance()
{
    // Never destroyed: tokens may go after main (see the stream registry).
    static force_shared_manager *m = new force_shared_manager;
    return *m;
}

boost::shared_ptr<const void> force_shared_manager::add(const std::string &name)
{
    boost::shared_ptr<const void> token(static_cast<const void *>(nullptr),
                                        [name](const void *) { force_shared_manager::instance().remove(name); });
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_entries.capacity() == 0)
        m_entries.reserve(128);
    for (entry &e : m_entries) {
        if (e.name.empty()) {
            e.name = name;
            e.token = token;
            return token;
        }
    }
    if (m_entries.size() == m_entries.capacity())
        m_entries.reserve(m_entries.capacity() * 8 / 5);
    m_entries.push_back({name, token});
    return token;
}

void force_shared_manager::remove(const std::string &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Prefer the entry whose token is gone: names repeat across streams.
    entry *first = nullptr;
    for (entry &e : m_entries) {
        if (e.name != name)
            continue;
        if (e.token.expired()) {
            e.name.clear();
            return;
        }
        if (!first)
            first = &e;
    }
    if (first)
        first->name.clear();
}

void force_shared_manager::report(hl::json::document &out)
{
    auto &a = out.GetAllocator();
    rapidjson::Value list(rapidjson::kArrayType);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // use_count, not lock: a token must not lose its last reference here.
        for (const entry &e : m_entries) {
            if (e.name.empty())
                continue;
            rapidjson::Value o(rapidjson::kObjectType);
            o.AddMember(rapidjson::Value(e.name.c_str(), a), rapidjson::Value(static_cast<uint64_t>(e.token.use_count())),
                        a);
            list.PushBack(o, a);
        }
    }
    out.AddMember("readers", list, a);
}

// ---- reader creation ----

std::shared_ptr<asyn_read_mid> stream_base::create_reader(boost::asio::io_context &io, const std::string &name,
                                                          bool need_seek, int32_t before_time, bool is_before_iframe,
                                                          uint64_t index_time, bool it_next,
                                                          const std::vector<char> &skip)
{
    if (is_stop())
        return {};
    std::lock_guard<std::mutex> lock(mutex);
    if (read_info.count(name))
        return {};
    auto *r = new asyn_read_mid;
    r->stream = shared_from_this();
    r->before_time = before_time;
    r->is_before_iframe = is_before_iframe;
    r->index_time = index_time;
    r->it_next = it_next;
    r->name = name;
    r->need_seek = need_seek;
    r->io = &io;
    r->skip_types = skip;
    init_reader(*r);
    r->token = force_shared_manager::instance().add(name);
    read_info[name] = r;
    return std::shared_ptr<asyn_read_mid>(r, [](asyn_read_mid *p) {
        std::shared_ptr<stream_base> s = std::move(p->stream);
        boost::shared_ptr<const void> token;
        read_callback pending; // a waiting read's callback, destroyed after the mutex
        {
            std::lock_guard<std::mutex> l(s->mutex);
            auto w = std::find_if(s->waiters.begin(), s->waiters.end(), [p](const waiter &x) { return x.reader == p; });
            if (w != s->waiters.end()) {
                pending = std::move(w->cb);
                s->waiters.erase(w);
            }
            s->read_info.erase(p->name);
            token = std::move(p->token);
            delete p;
        }
        // The stream goes last: this may be its last reference.
    });
}

void av_stream::init_reader(asyn_read_mid &r)
{
    const char *who = r.name.c_str();
    r.time = 0;
    if (index.empty()) {
        print_line("[kv_buffer:%s]<%s>(%d) index_time: %llu\n", who, "get_index_time", 58,
                   static_cast<unsigned long long>(r.index_time));
        return;
    }
    if (r.need_seek) {
        const uint64_t now_time = write_time + micros_between(write_tick, now());
        const uint64_t back = r.before_time > 0 ? static_cast<uint64_t>(r.before_time) * 1000000u : 0;
        const uint64_t target = now_time > back ? now_time - back : 0;
        auto e = std::find_if(index.begin(), index.end(), [target](const index_entry &x) { return x.time >= target; });
        if (e != index.end()) {
            if (e->time == target || !r.is_before_iframe || e == index.begin())
                r.time = e->time;
            else
                r.time = std::prev(e)->time;
        } else {
            r.time = r.is_before_iframe ? index.back().time : target;
        }
        return;
    }
    r.time = r.index_time;
    auto f = std::find_if(frames.begin(), frames.end(), [&r](const frame_entry &x) { return x.time >= r.index_time; });
    if (f == frames.end()) {
        print_line("[kv_buffer:%s]<%s>(%d) !!!!!!!!!!!!!!!!!\n", who, "get_index_time", 121);
        r.need_seek = true;
        if (r.it_next)
            r.time = index.back().time;
        return;
    }
    if (f->time != r.index_time) {
        r.need_seek = true;
        print_line("[kv_buffer:%s]<%s>(%d) !!!!!!!!!!!!!!!!!\n", who, "get_index_time", 114);
        return;
    }
    if (r.it_next) {
        r.last_seq = f->seq;
        if (std::next(f) == frames.end()) {
            print_line("[kv_buffer:%s]<%s>(%d) no frame,wait\n", who, "get_index_time", 76);
            r.wait_next = true;
            r.pos = f->seq;
            return;
        }
        r.pos = f->seq + 1;
        if (!locks(std::next(f)->part1)) {
            print_line("[kv_buffer:%s]<%s>(%d) no frame\n", who, "get_index_time", 86);
            r.need_seek = true;
        }
    } else {
        r.pos = f->seq;
        const shared_view l = lock(f->part1);
        if (!l.data) {
            print_line("[kv_buffer:%s]<%s>(%d) !!!!!!!!!!!!!!!!!\n", who, "get_index_time", 98);
            r.need_seek = true;
        } else if (l.size >= kFrameHeadSize && frame_kind(l.data) == 'V') {
            print_line("[kv_buffer:%s]<%s>(%d) %c !!!!!!!!!!!!!!!!!\n", who, "get_index_time", 100, 'V');
            r.need_seek = true;
        }
    }
    r.last_seq = r.pos;
    if (!r.need_seek)
        r.positioned = true;
}

void dualtalk_stream::init_reader(asyn_read_mid &r) { r.time = frames.empty() ? 0 : frames.back().time; }

int av_stream::seek(asyn_read_mid &r, weak_view &p1, weak_view &p2, weak_view &p3)
{
    auto e = std::find_if(index.begin(), index.end(), [&r](const index_entry &x) { return x.time >= r.time; });
    if (e == index.end() || !frame_by_seq(e->seq))
        return 0;
    r.time = e->time;
    r.pos = e->seq;
    if (!e->key1.data)
        return 2;
    p1 = weaken(e->key1);
    p2 = weaken(e->key2);
    p3 = e->key3;
    return 1;
}

int dualtalk_stream::seek(asyn_read_mid &r, weak_view &, weak_view &, weak_view &)
{
    auto f = std::find_if(frames.begin(), frames.end(), [&r](const frame_entry &x) { return x.time >= r.time; });
    if (f == frames.end())
        return 0;
    r.time = f->time;
    r.pos = f->seq;
    return 2;
}

// ---- reading ----

void stream_base::read(const read_callback &cb, asyn_read_mid &r)
{
    if (is_stop())
        return;
    std::lock_guard<std::mutex> lock(mutex);
    if (r.reading) {
        print_line("[%s]F:%s, L:%d %s call read again before first callback invoked\n", "NEW BUFFER", "read", 594,
                   r.name.c_str());
        return;
    }
    r.reading = true;
    r.read_tick_time = micros_between(create_tick, now());
    read_nolock(cb, r);
}

void stream_base::read_nolock(const read_callback &cb, asyn_read_mid &r)
{
    prune();
    if (frames.empty()) {
        add_waiter(*this, cb, r);
        return;
    }
    if (r.wait_next) {
        r.wait_next = false;
        add_waiter(*this, cb, r);
        return;
    }
    for (;;) {
        if (r.need_seek) {
            r.pos_pending = false;
            r.pos = 0;
            weak_view k1;
            weak_view k2;
            weak_view k3;
            const int found = seek(r, k1, k2, k3);
            if (found == 0) {
                add_waiter(*this, cb, r);
                return;
            }
            r.need_seek = false;
            if (found == 1) {
                r.last_seq = r.pos - 1;
                r.pos_pending = true;
                if (hand_over(cb, r, nullptr, true, k1, k2, k3))
                    return;
                continue; // a skipped key frame: the frame at pos comes next
            }
            r.last_seq = r.pos;
        } else if (r.positioned) {
            r.positioned = false;
            if (r.last_seq < frames.front().seq || !frame_by_seq(r.pos)) {
                r.need_seek = true;
                r.over = true;
                print_line("[%s]F:%s, L:%d get_index_time is over", "NEW BUFFER", "read_nolock", 314);
                continue;
            }
        } else {
            const frame_entry &oldest = frames.front();
            if (r.last_seq + 1 < oldest.seq) {
                r.need_seek = true;
                r.over = true;
                r.pos_pending = false;
                continue;
            }
            if (r.last_seq + 1 == oldest.seq) {
                // Also when pos was pending: it is this frame, handed over now.
                r.pos = oldest.seq;
                r.pos_pending = false;
            } else if (r.last_seq == frames.back().seq) {
                r.pos_pending = false;
                add_waiter(*this, cb, r);
                return;
            } else if (r.pos_pending) {
                r.pos_pending = false;
            } else {
                r.pos = r.pos + 1;
            }
            r.last_seq = r.pos;
        }
        const frame_entry *f = frame_by_seq(r.pos);
        if (!f) {
            r.need_seek = true;
            continue;
        }
        if (hand_over(cb, r, f, false, f->part1, f->part2, f->part3))
            return;
        // A skipped kind: go on with the next frame present, or wait for one.
        // Waiting for the next write here would leave the frames already
        // stored unread for good once the writer has stopped.
        if (r.last_seq == frames.back().seq) {
            add_waiter(*this, cb, r);
            return;
        }
    }
}

bool stream_base::hand_over(const read_callback &cb, asyn_read_mid &r, const frame_entry *f, bool index_handover,
                            const weak_view &k1, const weak_view &k2, const weak_view &k3)
{
    if (!index_handover)
        r.time = f->time;
    const shared_view first = lock(k1);
    if (first.data && first.size >= kFrameHeadSize &&
        std::find(r.skip_types.begin(), r.skip_types.end(), frame_kind(first.data)) != r.skip_types.end())
        return false;
    weak_buffer b;
    b.holder = boost::shared_ptr<const void>(static_cast<const void *>(nullptr),
                                             [token = r.token](const void *) { (void)token; });
    if (!r.over && !index_handover) {
        b.info = hl::json::null_value();
    } else {
        auto doc = std::make_shared<rapidjson::Document>();
        doc->SetObject();
        auto &a = doc->GetAllocator();
        if (r.over)
            doc->AddMember("over", true, a);
        if (index_handover) {
            doc->AddMember("bHide", true, a);
            const frame_entry *at = frame_by_seq(r.pos);
            const shared_view shown = at ? lock(at->part1) : shared_view{};
            if (shown.data && shown.size >= kFrameHeadSize) {
                doc->AddMember("pts", rapidjson::Value(head_u64(shown.data, 24)), a);
                doc->AddMember("time", rapidjson::Value(head_u64(shown.data, 16)), a);
            }
        }
        b.info = doc;
    }
    b.part1 = k1;
    b.part2 = weaken(lock(k2));
    b.part3 = k3;
    b.time = r.time;
    r.is_callback = true;
    boost::asio::post(*r.io, [cb, b] { cb(b); });
    r.reading = false;
    r.is_callback = false;
    r.over = false;
    return true;
}

// ---- snapshots ----

weak_buffer stream_base::read_latest_frame(asyn_read_mid &r, const std::vector<int> &kinds)
{
    if (is_stop())
        return {};
    std::lock_guard<std::mutex> lock(mutex);
    if (frames.empty())
        return {};
    const frame_entry *chosen = nullptr;
    if (kinds.empty()) {
        chosen = &frames.back();
    } else {
        for (auto it = frames.rbegin(); it != frames.rend() && !chosen; ++it) {
            const shared_view l = kv_buffer::lock(it->part1);
            if (!l.data || l.size < kFrameHeadSize)
                continue;
            if (std::find(kinds.begin(), kinds.end(), static_cast<int>(frame_kind(l.data))) != kinds.end())
                chosen = &*it;
        }
    }
    if (!chosen)
        return {};
    return {r.token, chosen->part1, chosen->part2, chosen->part3, hl::json::null_value(), chosen->time};
}

encode_info stream_base::reader_encode_info()
{
    if (is_stop())
        return {};
    std::lock_guard<std::mutex> lock(mutex);
    return get_encode_info();
}

void stream_base::run_capture(const std::string &name, std::vector<weak_buffer> &out)
{
    std::lock_guard<std::mutex> lock(mutex);
    capture(name, out);
}

void av_stream::capture(const std::string &name, std::vector<weak_buffer> &out)
{
    prune();
    if (index.empty())
        return;
    const boost::shared_ptr<const void> token = force_shared_manager::instance().add(name);
    const index_entry &e = index.back();
    if (e.key1.data)
        out.push_back({token, weaken(e.key1), weaken(e.key2), {}, hl::json::null_value(), e.time});
    if (const frame_entry *f = frame_by_seq(e.seq))
        out.push_back({token, f->part1, f->part2, f->part3, hl::json::null_value(), f->time});
}

} // namespace kv_buffer
