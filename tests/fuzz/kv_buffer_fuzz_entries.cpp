/*
 * Drives the frame buffer's writers, readers and capture from fuzz bytes, and checks that each
 * frame still readable has a size that was written. One entry treats the input as a request
 * document and tries it on every role; the other builds its own valid requests and uses the bytes
 * as a series of frames. Both share one small pool that is set up once per process, so frames of
 * earlier inputs may still occupy it. Readers deliver through an io_context that the entries poll
 * by hand, with no thread of their own.
 */
#include "kv_buffer_fuzz_entries.h"

#include "kv_buffer.h"
#include "kv_fuzz_check.h"

#include <boost/asio/io_context.hpp>

#include <cstring>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFuzzPool = 8192; // small: the ring wraps within one input

// The static's initialiser runs on the first call only, so both entries can call this before they
// touch the buffer.
void init_once()
{
    static const bool done = [] {
        kv_buffer::init(kFuzzPool, {});
        return true;
    }();
    (void)done;
}

// A request document built without the parser: {"type": type, "id": {"n": n}}
// and, with fill, an "info" object.
template <class Fill>
rapidjson::Document request(const char *type, int n, Fill fill)
{
    rapidjson::Document d;
    d.SetObject();
    auto &a = d.GetAllocator();
    rapidjson::Value id(rapidjson::kObjectType);
    id.AddMember("n", n, a);
    // StringRef stores the pointer without copying, so type must outlive the document; the callers
    // pass literals.
    d.AddMember("type", rapidjson::StringRef(type), a);
    d.AddMember("id", id, a);
    // With nullptr as fill this block is dropped at compile time, where calling fill would not
    // compile.
    if constexpr (!std::is_same<Fill, std::nullptr_t>::value) {
        rapidjson::Value info(rapidjson::kObjectType);
        fill(info, a);
        d.AddMember("info", info, a);
    }
    return d;
}

// Every handed-over frame that still locks has the size of a written frame.
void check_buffer(const kv_buffer::weak_buffer &b, const std::vector<std::size_t> &sizes)
{
    // A weak buffer whose data can no longer be locked is skipped, since the ring may have reused
    // its space. Only a locked one is held to the checks below.
    const kv_buffer::shared_view l = kv_buffer::lock(b.part1);
    if (!l.data)
        return;
    bool known = false;
    for (std::size_t s : sizes)
        known = known || s == l.size;
    kvfuzz::require(known, "a handed-over frame has the size of a written one");
    kvfuzz::require(b.info != nullptr, "every hand-over carries an info value");
}

} // namespace

int kvfuzz_kv_buffer_request(const std::uint8_t *data, std::size_t size)
{
    init_once();
    rapidjson::Document d;
    d.Parse(reinterpret_cast<const char *>(data), size);
    if (d.HasParseError())
        return 0;
    hl::json::shared_value id;
    const std::string key = kv_buffer::parse(d, &id);
    // An empty key marks a refused request. The document still goes on to the writer, reader and
    // capture, which have to cope with it themselves.
    if (!key.empty()) {
        kvfuzz::require(id && id->IsObject(), "a valid request has an id object");
        const auto &type = d["type"];
        kvfuzz::require(key.compare(0, type.GetStringLength(), type.GetString(), type.GetStringLength()) == 0,
                        "the key begins with the type");
    }
    boost::asio::io_context io;
    kv_buffer::sync_write w;
    const bool wrote = w.start(d);
    kv_buffer::asyn_read r(io);
    const bool reading = r.start(d, {'O'});
    // On a key shorter than the prefix, or an empty one, compare gives a non-zero result, so such
    // a key counts as no stream.
    const bool stream_kind = key.compare(0, 2, "av") == 0 || key.compare(0, 8, "dualtalk") == 0;
    kvfuzz::require(!(wrote || reading) || stream_kind, "only av and dualtalk keys make streams");
    std::vector<std::size_t> sizes;
    if (wrote) {
        for (char kind : {'I', 'V', 'A'}) {
            std::vector<std::uint8_t> f(kv_buffer::kFrameHeadSize + 16, 0);
            // The kind sits in byte 4 of the frame head, after the four bytes that the other entry
            // fills with a tag.
            f[4] = static_cast<std::uint8_t>(kind);
            const hl::buffer_view v{f.data(), f.size()};
            w.write(&v, 1);
            sizes.push_back(f.size());
        }
    }
    if (reading) {
        r.read([&sizes](const kv_buffer::weak_buffer &b) { check_buffer(b, sizes); });
        // poll runs what is ready and returns, so a read that finds no frame does not block the
        // input.
        io.poll();
        r.read_latest_frame({'I', 'A'});
        r.get_encode_info();
    }
    std::vector<kv_buffer::weak_buffer> cap;
    kv_buffer::capture(d, cap);
    for (const auto &b : cap)
        check_buffer(b, sizes);
    return 0;
}

int kvfuzz_kv_buffer_frames(const std::uint8_t *data, std::size_t size)
{
    init_once();
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    static int run = 0;
    // The pool outlives the input, so a new number keeps stream keys from meeting earlier ones:
    // the third input uses {"n":3} for both streams.
    const int n = ++run;
    rapidjson::Document av_w = request("avfuzz", n, nullptr);
    rapidjson::Document talk_w = request("dualtalk", n, nullptr);
    kv_buffer::sync_write av;
    kv_buffer::sync_write talk;
    kvfuzz::require(av.start(av_w) && talk.start(talk_w), "fresh streams take a writer");

    boost::asio::io_context io;
    std::vector<std::size_t> sizes;
    std::vector<std::uint64_t> times; // stream times of the av frames
    std::unique_ptr<kv_buffer::asyn_read> av_r;
    kv_buffer::asyn_read talk_r(io);
    const rapidjson::Document talk_req = request("dualtalk", n, [](rapidjson::Value &info, auto &a) {
        info.AddMember("reader", "onvif_talk", a);
        info.AddMember("before_time", 0, a);
    });
    kvfuzz::require(talk_r.start(talk_req, {'O'}), "the talk reader is made");
    bool av_waiting = false;
    bool talk_waiting = false;
    int reads = 0;
    std::size_t at = 1;
    // Each frame needs its kind and length bytes; a single byte left at the end is ignored.
    while (at + 2 <= size) {
        const std::uint8_t kind = data[at];
        // At most 255 * 8 = 2040 bytes, so five of the largest payloads already exceed the
        // 8192-byte pool.
        const std::size_t len = data[at + 1] * 8u;
        at += 2;
        std::vector<std::uint8_t> f(kv_buffer::kFrameHeadSize + len, 0);
        std::memcpy(f.data(), "KvFm", 4);
        f[4] = kind;
        // If the length byte is 10 but 30 bytes remain, 30 are copied, the other 50 of the 80 stay
        // zero, and the loop ends.
        const std::size_t take = std::min(len, size - at);
        if (take)
            std::memcpy(f.data() + kv_buffer::kFrameHeadSize, data + at, take);
        at += take;
        const hl::buffer_view v{f.data(), f.size()};
        // Passed as a separate part, so its bytes are not in the size recorded for check_buffer.
        const hl::buffer_view tail{data + 1, std::min<std::size_t>(size - 1, 24)};
        sizes.push_back(f.size());
        av.write(&v, 1, &tail, 1, nullptr, 0);
        talk.write(&v, 1);
        // Holds only on the third frame; inputs with fewer never make this reader, hence the null
        // checks.
        if (!av_r && sizes.size() == 3) {
            // Made once frames exist, so that its starting point matters.
            av_r = std::make_unique<kv_buffer::asyn_read>(io);
            const rapidjson::Document req = request("avfuzz", n, [mode](rapidjson::Value &info, auto &a) {
                info.AddMember("reader", "r", a);
                switch (mode & 3) {
                case 0: info.AddMember("before_time", 0, a); break;
                case 1: info.AddMember("before_time", 1, a); break;
                case 2: info.AddMember("index_time", 0u, a); break;
                default: info.AddMember("index_time", UINT64_MAX, a); break;
                }
                if (mode & 4) {
                    info.AddMember("it_next", true, a);
                    info.AddMember("is_before_iframe", false, a);
                }
            });
            kvfuzz::require(av_r->start(req, {'A'}), "the av reader is made");
        }
        ++reads;
        // With bit 3 set, no read is started on frames 1, 3, 5 and so on, which lets the readers
        // fall behind the writers.
        const bool stall = (mode & 8) && (reads % 2);
        if (av_r && !av_waiting && !stall) {
            // The flag allows one outstanding read per reader. It is set before the call, so a
            // callback run inside read would still clear it.
            av_waiting = true;
            av_r->read([&](const kv_buffer::weak_buffer &b) {
                av_waiting = false;
                check_buffer(b, sizes);
            });
        }
        if (!talk_waiting && !stall) {
            talk_waiting = true;
            talk_r.read([&](const kv_buffer::weak_buffer &b) {
                talk_waiting = false;
                check_buffer(b, sizes);
            });
        }
        // An io_context that ran out of work is stopped, and poll would do nothing until it is
        // restarted.
        io.restart();
        io.poll();
    }
    if (av_r)
        av_r->read_latest_frame({'I'});
    // Readers go before the callbacks they captured.
    av_r.reset();
    talk_r.stop();
    // A last poll runs completions still queued while the locals they refer to exist.
    io.restart();
    io.poll();
    return 0;
}
