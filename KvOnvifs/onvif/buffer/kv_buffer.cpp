// The frame buffer's face: library state, request documents, the writer and
// reader handles, the reports and the library's own callback thread.
#include "buffer_internal.h"

#include <boost/asio/executor_work_guard.hpp>

#include <thread>

namespace hl {
namespace json {
const shared_value &null_value()
{
    static const shared_value v = std::make_shared<const rapidjson::Document>();
    return v;
}
} // namespace json
} // namespace hl

namespace kv_buffer {

namespace {

std::atomic<clock_function> g_clock{nullptr};

struct library_state {
    std::mutex mutex;
    status_callback callback;
};

library_state &state()
{
    static library_state *s = new library_state; // writes after main still read it
    return *s;
}

// The thread on which callbacks of readers made without an executor run.
struct own_thread {
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard{io.get_executor()};
    std::thread thread{[this] { io.run(); }};
    ~own_thread()
    {
        guard.reset();
        thread.join();
    }
};

boost::asio::io_context &own_io()
{
    static own_thread t;
    return t.io;
}

// The "info" object of a reader or capture request with its "reader" name.
const rapidjson::Value *reader_info(const rapidjson::Value &request, std::string &name)
{
    if (!request.IsObject())
        return nullptr;
    auto info = request.FindMember("info");
    if (info == request.MemberEnd() || !info->value.IsObject())
        return nullptr;
    auto reader = info->value.FindMember("reader");
    if (reader == info->value.MemberEnd() || !reader->value.IsString())
        return nullptr;
    name.assign(reader->value.GetString(), reader->value.GetStringLength());
    return &info->value;
}

} // namespace

std::chrono::steady_clock::time_point now()
{
    const clock_function f = g_clock.load();
    return f ? f() : std::chrono::steady_clock::now();
}

uint64_t micros_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    if (to <= from)
        return 0;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count());
}

void set_clock(clock_function f) { g_clock = f; }

shared_view lock(const weak_view &v)
{
    shared_view s;
    s.owner = v.owner.lock();
    if (!s.owner)
        return {};
    s.data = v.data;
    s.size = v.size;
    return s;
}

weak_view weaken(const hl::shared_buffer &b) { return {b.owner, b.data, b.size}; }

weak_view weaken(const shared_view &v) { return {v.owner, v.data, v.size}; }

// ---- library state ----

std::atomic<bool> &is_stop()
{
    static std::atomic<bool> stopped{false};
    return stopped;
}

void init_callback(const status_callback &cb)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().callback = cb;
}

void init(std::size_t pool_size, const status_callback &cb)
{
    hl::rapidjson_register_version();
    // A stopped library stays stopped: its pool is not made again.
    if (!is_stop())
        allocator::instance().init(pool_size);
    init_callback(cb);
}

status_callback extern_info_instance()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().callback;
}

void stop()
{
    is_stop() = true;
    stream_manager::instance().stop();
    allocator::instance().release();
}

void stop_stream_base() { is_stop() = true; }

// ---- requests ----

std::string parse(const rapidjson::Value &request, hl::json::shared_value *id_copy)
{
    if (!request.IsObject())
        return {};
    auto type = request.FindMember("type");
    auto id = request.FindMember("id");
    if (type == request.MemberEnd() || !type->value.IsString() || id == request.MemberEnd() || !id->value.IsObject())
        return {};
    std::string key(type->value.GetString(), type->value.GetStringLength());
    for (const auto &m : id->value.GetObject()) {
        key += '_';
        if (m.value.IsString())
            key.append(m.value.GetString(), m.value.GetStringLength());
        else if (m.value.IsInt())
            key += std::to_string(m.value.GetInt());
        else
            return {};
    }
    if (id_copy) {
        auto copy = std::make_shared<rapidjson::Document>();
        copy->CopyFrom(id->value, copy->GetAllocator());
        *id_copy = copy;
    }
    return key;
}

void capture(const rapidjson::Value &request, std::vector<weak_buffer> &out)
{
    const std::string key = parse(request);
    std::string name;
    if (key.empty() || !reader_info(request, name))
        return;
    std::shared_ptr<stream_base> s = stream_manager::instance().find_or_create(key);
    if (s && !is_stop())
        s->run_capture(name, out);
}

void get_buffer_info(hl::json::document &out)
{
    const allocator_stats st = allocator::instance().snapshot();
    if (!out.IsObject())
        out.SetObject();
    auto &a = out.GetAllocator();
    out.AddMember("total_size", rapidjson::Value(static_cast<uint64_t>(st.total_size)), a);
    out.AddMember("cur_use_size", rapidjson::Value(static_cast<uint64_t>(st.cur_use_size)), a);
    out.AddMember("cur_force_size", rapidjson::Value(static_cast<uint64_t>(st.cur_force_size)), a);
    out.AddMember("min_use_size", rapidjson::Value(static_cast<uint64_t>(st.min_use_size)), a);
    out.AddMember("less_limit_count", rapidjson::Value(st.less_limit_count), a);
}

void get_streams_info(hl::json::document &out)
{
    if (!out.IsObject())
        out.SetObject();
    stream_manager::instance().report(out);
}

void get_force_info(hl::json::document &out)
{
    if (!out.IsObject())
        out.SetObject();
    force_shared_manager::instance().report(out);
}

// ---- writer ----

sync_write_mid::sync_write_mid(std::shared_ptr<stream_base> stream) : m_stream(std::move(stream)) {}

std::shared_ptr<sync_write_mid> sync_write_mid::create_writer(const rapidjson::Value &request)
{
    hl::json::shared_value id;
    const std::string key = parse(request, &id);
    if (key.empty())
        return {};
    std::shared_ptr<stream_base> s = stream_manager::instance().find_or_create(key);
    if (!s)
        return {};
    return s->create_writer(id);
}

void sync_write_mid::write(const hl::buffer_view *g1, std::size_t n1, const hl::buffer_view *g2, std::size_t n2,
                           const hl::buffer_view *g3, std::size_t n3)
{
    m_stream->write(g1, n1, g2, n2, g3, n3);
}

bool sync_write::start(const rapidjson::Value &request)
{
    m_writer.reset();
    m_writer = sync_write_mid::create_writer(request);
    return m_writer != nullptr;
}

void sync_write::write(const hl::buffer_view *g1, std::size_t n1, const hl::buffer_view *g2, std::size_t n2,
                       const hl::buffer_view *g3, std::size_t n3)
{
    if (m_writer)
        m_writer->write(g1, n1, g2, n2, g3, n3);
}

// ---- reader ----

std::shared_ptr<asyn_read_mid> asyn_read_mid::create_read(boost::asio::io_context &io,
                                                          const rapidjson::Value &request,
                                                          const std::vector<char> &skip)
{
    const std::string key = parse(request);
    std::string name;
    const rapidjson::Value *info = key.empty() ? nullptr : reader_info(request, name);
    if (!info)
        return {};
    auto index = info->FindMember("index_time");
    const bool has_index = index != info->MemberEnd();
    if (has_index && !index->value.IsUint64())
        return {};
    std::shared_ptr<stream_base> s = stream_manager::instance().find_or_create(key);
    if (!s)
        return {};
    int32_t before_time = 0;
    bool is_before_iframe = true;
    uint64_t index_time = 0;
    bool it_next = false;
    if (has_index) {
        index_time = index->value.GetUint64();
        auto next = info->FindMember("it_next");
        it_next = next != info->MemberEnd() && next->value.IsBool() && next->value.GetBool();
        print_line("[kv_buffer]<%s>(%d) index_time: %llu, it_next: %d\n", "create_read", 102,
                   static_cast<unsigned long long>(index_time), it_next ? 1 : 0);
    } else {
        auto before = info->FindMember("before_time");
        if (before != info->MemberEnd() && before->value.IsInt())
            before_time = before->value.GetInt();
        auto iframe = info->FindMember("is_before_iframe");
        is_before_iframe = !(iframe != info->MemberEnd() && iframe->value.IsBool() && !iframe->value.GetBool());
    }
    return s->create_reader(io, name, !has_index, before_time, is_before_iframe, index_time, it_next, skip);
}

void asyn_read_mid::read(const read_callback &cb) { stream->read(cb, *this); }

weak_buffer asyn_read_mid::read_latest_frame(const std::vector<int> &kinds)
{
    return stream->read_latest_frame(*this, kinds);
}

encode_info asyn_read_mid::get_encode_info() { return stream->reader_encode_info(); }

namespace {
void no_reader() { print_line("\n\n!!!!!err err err !!!!!!!!!!!!!!!!!!\n\n"); }
} // namespace

asyn_read::asyn_read(boost::asio::io_context &io) : m_io(&io) {}

asyn_read::asyn_read() : m_io(&own_io()) {}

asyn_read::~asyn_read() { stop(); }

bool asyn_read::start(const rapidjson::Value &request, const std::vector<char> &skip)
{
    m_reader.reset();
    m_reader = asyn_read_mid::create_read(*m_io, request, skip);
    return m_reader != nullptr;
}

void asyn_read::read(const read_callback &cb)
{
    if (!m_reader) {
        no_reader();
        return;
    }
    m_reader->read(cb);
}

weak_buffer asyn_read::read_latest_frame(const std::vector<int> &kinds)
{
    if (!m_reader) {
        no_reader();
        return {};
    }
    return m_reader->read_latest_frame(kinds);
}

encode_info asyn_read::get_encode_info()
{
    if (!m_reader) {
        no_reader();
        return {};
    }
    return m_reader->get_encode_info();
}

void asyn_read::stop() { m_reader.reset(); }

} // namespace kv_buffer
