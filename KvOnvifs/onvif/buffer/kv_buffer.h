#pragma once
// The in-process frame buffer: writers store finished frames in named streams
// that share one memory pool, readers follow a stream asynchronously from a
// starting point of their choosing. Streams and readers are asked for with
// small JSON documents that name a stream by what it carries.
#include "hl_strand.h"

#include <rapidjson/document.h>

#include <boost/asio/io_context.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hl {
namespace json {
using document = rapidjson::Document;
// An immutable JSON value with shared ownership.
using shared_value = std::shared_ptr<const rapidjson::Document>;
// The shared null value.
const shared_value &null_value();
} // namespace json
} // namespace hl

namespace kv_buffer {

// Bytes in the pool that are not kept alive by the view.
struct weak_view {
    boost::weak_ptr<const void> owner;
    const uint8_t *data = nullptr;
    std::size_t size = 0;
};

// Bytes kept alive by the view.
struct shared_view {
    boost::shared_ptr<const void> owner;
    const uint8_t *data = nullptr;
    std::size_t size = 0;
};

// Empty when the block behind the view was reused.
shared_view lock(const weak_view &v);
weak_view weaken(const hl::shared_buffer &b);
weak_view weaken(const shared_view &v);

// One frame as a reader receives it. Lock part1 to use the bytes; a view that
// no longer locks means the block was reused, and the consumer reads again.
struct weak_buffer {
    boost::shared_ptr<const void> holder;
    weak_view part1;
    weak_view part2;
    weak_view part3;
    hl::json::shared_value info;
    uint64_t time = 0;
};

// The newest key frame and the newest audio frame of a stream.
struct encode_info {
    hl::shared_buffer video;
    hl::shared_buffer audio;
};

using status_callback = hl::strand::callback<void(const hl::json::shared_value &, bool)>;
using read_callback = std::function<void(const weak_buffer &)>;

constexpr std::size_t kFrameHeadSize = 40;

// Library state.
void init(std::size_t pool_size, const status_callback &cb);
void init_callback(const status_callback &cb);
status_callback extern_info_instance();
void stop();
void stop_stream_base();
std::atomic<bool> &is_stop();

// The stream key of a request ("type" then "_" and each "id" member's value),
// or an empty text when the request is invalid. With id_copy a deep copy of
// "id" is stored there.
std::string parse(const rapidjson::Value &request, hl::json::shared_value *id_copy = nullptr);

// Appends the newest video frame of the stream, preceded by its key frame when
// it is not one itself.
void capture(const rapidjson::Value &request, std::vector<weak_buffer> &out);

// Reports, appended to the given object.
void get_buffer_info(hl::json::document &out);
void get_streams_info(hl::json::document &out);
void get_force_info(hl::json::document &out);

class stream_base;

// The writer of one stream.
class sync_write_mid {
public:
    explicit sync_write_mid(std::shared_ptr<stream_base> stream);
    static std::shared_ptr<sync_write_mid> create_writer(const rapidjson::Value &request);
    void write(const hl::buffer_view *g1, std::size_t n1, const hl::buffer_view *g2, std::size_t n2,
               const hl::buffer_view *g3, std::size_t n3);

private:
    std::shared_ptr<stream_base> m_stream;
};

class sync_write {
public:
    bool start(const rapidjson::Value &request);
    void write(const hl::buffer_view *g1, std::size_t n1, const hl::buffer_view *g2 = nullptr, std::size_t n2 = 0,
               const hl::buffer_view *g3 = nullptr, std::size_t n3 = 0);

private:
    std::shared_ptr<sync_write_mid> m_writer;
};

// One reader; made by create_read and released through its stream.
class asyn_read_mid {
public:
    static std::shared_ptr<asyn_read_mid> create_read(boost::asio::io_context &io, const rapidjson::Value &request,
                                                      const std::vector<char> &skip);
    void read(const read_callback &cb);
    weak_buffer read_latest_frame(const std::vector<int> &kinds);
    encode_info get_encode_info();

    // Reader state, guarded by the stream's mutex.
    std::shared_ptr<stream_base> stream;
    int32_t before_time = 0;
    bool is_before_iframe = true;
    bool reading = false;
    bool is_callback = false;
    bool over = false;
    bool pos_pending = false;
    uint64_t index_time = 0;
    bool it_next = false;
    bool wait_next = false;
    bool positioned = false;
    uint64_t read_tick_time = 0;
    uint64_t last_seq = 0;
    std::string name;
    bool need_seek = false;
    uint64_t pos = 0; // seq of the reader's place, 0 for none
    uint64_t time = 0;
    boost::asio::io_context *io = nullptr;
    boost::shared_ptr<const void> token;
    std::vector<char> skip_types;
};

class asyn_read {
public:
    explicit asyn_read(boost::asio::io_context &io);
    // Callbacks run on the library's own thread.
    asyn_read();
    ~asyn_read();
    asyn_read(const asyn_read &) = delete;
    asyn_read &operator=(const asyn_read &) = delete;

    bool start(const rapidjson::Value &request, const std::vector<char> &skip);
    void read(const read_callback &cb);
    weak_buffer read_latest_frame(const std::vector<int> &kinds);
    encode_info get_encode_info();
    void stop();

private:
    boost::asio::io_context *m_io;
    std::shared_ptr<asyn_read_mid> m_reader;
};

// The clock of the library (steady); tests may replace it.
using clock_function = std::chrono::steady_clock::time_point (*)();
void set_clock(clock_function f);

} // namespace kv_buffer
