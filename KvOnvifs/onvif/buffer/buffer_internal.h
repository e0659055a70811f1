#pragma once
// The frame buffer's storage: the ring allocator over the pool, the stream
// registry, audio/video and talk streams, and the force-share registry of
// reader tokens. Lock order: registry, stream, allocator.
#include "kv_buffer.h"

#include <deque>
#include <map>
#include <mutex>

namespace kv_buffer {

constexpr std::size_t kMaxBlock = std::size_t(1) << 30; // 1 GiB: block sizes are 32-bit
constexpr std::size_t kBlockHeader = 32;
constexpr unsigned kLowUsagePercent = 70;

std::chrono::steady_clock::time_point now();
uint64_t micros_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to);
void print_line(const char *fmt, ...);

struct allocator_stats {
    double total_size = 0;
    double cur_use_size = 0;
    double cur_force_size = 0;
    uint32_t min_use_size = 100;
    uint64_t less_limit_count = 0;
};

class allocator {
public:
    static allocator &instance();
    ~allocator();

    void init(std::size_t size);
    // An empty buffer when no run of the ring is large enough.
    hl::shared_buffer allocate(std::size_t n);
    bool is_current(const weak_view &v);
    allocator_stats snapshot();
    // Gives the pool back; the memory goes when the last held frame of it goes.
    void release();

private:
    struct block_header;
    bool reclaim(block_header *b);
    block_header *header_at(uint8_t *p) const { return reinterpret_cast<block_header *>(p); }

    std::mutex m_mutex;
    allocator_stats m_stats;
    double m_turn_alloc = 0;
    double m_turn_held = 0;
    std::shared_ptr<uint8_t> m_memory;
    uint8_t *m_start = nullptr;
    uint8_t *m_end = nullptr;
    uint8_t *m_cursor = nullptr;
};

struct frame_entry {
    uint64_t time = 0;
    uint64_t seq = 0;
    weak_view part1;
    weak_view part2;
    weak_view part3;
};

struct waiter {
    std::string name;
    asyn_read_mid *reader = nullptr; // non-owning: the reader's release removes it
    read_callback cb;
};

class stream_base : public std::enable_shared_from_this<stream_base> {
public:
    virtual ~stream_base() = default;
    virtual void drop_index_before(uint64_t time);
    virtual void clear_index() {}
    virtual void on_write(uint64_t time, const hl::shared_buffer &first, const shared_view &second, uint64_t seq);
    virtual void capture(const std::string &name, std::vector<weak_buffer> &out);
    virtual void init_reader(asyn_read_mid &r) = 0;
    // 0 nothing found, 1 key-frame parts given out, 2 the frame at pos.
    virtual int seek(asyn_read_mid &r, weak_view &p1, weak_view &p2, weak_view &p3) = 0;
    virtual encode_info get_encode_info() { return {}; }

    std::shared_ptr<sync_write_mid> create_writer(const hl::json::shared_value &id);
    void write(const hl::buffer_view *g1, std::size_t n1, const hl::buffer_view *g2, std::size_t n2,
               const hl::buffer_view *g3, std::size_t n3);
    std::shared_ptr<asyn_read_mid> create_reader(boost::asio::io_context &io, const std::string &name, bool need_seek,
                                                 int32_t before_time, bool is_before_iframe, uint64_t index_time,
                                                 bool it_next, const std::vector<char> &skip);
    void read(const read_callback &cb, asyn_read_mid &r);
    weak_buffer read_latest_frame(asyn_read_mid &r, const std::vector<int> &kinds);
    encode_info reader_encode_info();
    void run_capture(const std::string &name, std::vector<weak_buffer> &out);
    // Adds the stream's report member to obj (registry mutex held).
    void report(rapidjson::Value &obj, rapidjson::Document::AllocatorType &a);

    // All below: stream mutex held.
    void prune();
    void wake_waiters();
    void read_nolock(const read_callback &cb, asyn_read_mid &r);
    frame_entry *frame_by_seq(uint64_t seq);

    std::mutex mutex;
    int64_t clock_time = -1;
    std::chrono::steady_clock::time_point clock_tick;
    std::chrono::steady_clock::time_point write_tick = now();
    std::deque<frame_entry> frames; // consecutive seqs, oldest first
    bool one_writer_made = false;
    std::deque<waiter> waiters;
    uint64_t write_time = 0;
    uint64_t last_video_time = 0;
    uint64_t seq = 0;
    std::chrono::steady_clock::time_point create_tick = write_tick;
    std::map<std::string, asyn_read_mid *> read_info;
    bool accepting = true;
    hl::json::shared_value id;

private:
    uint64_t advance_clock();
    bool status_filter(const hl::buffer_view &first);
    // False when the frame is of a kind the reader skips.
    bool hand_over(const read_callback &cb, asyn_read_mid &r, const frame_entry *f, bool index_handover,
                   const weak_view &k1, const weak_view &k2, const weak_view &k3);
};

class av_stream : public stream_base {
public:
    struct index_entry {
        uint64_t time = 0;
        hl::shared_buffer key1; // empty for a key frame's own entry
        shared_view key2;
        weak_view key3;
        uint64_t seq = 0; // the video frame's entry
    };
    void drop_index_before(uint64_t time) override;
    void clear_index() override { index.clear(); }
    void on_write(uint64_t time, const hl::shared_buffer &first, const shared_view &second, uint64_t seq) override;
    void capture(const std::string &name, std::vector<weak_buffer> &out) override;
    void init_reader(asyn_read_mid &r) override;
    int seek(asyn_read_mid &r, weak_view &p1, weak_view &p2, weak_view &p3) override;
    encode_info get_encode_info() override;

    std::deque<index_entry> index;
    hl::shared_buffer key_first;
    shared_view key_second;
    hl::shared_buffer audio_first;
    shared_view audio_second;
};

class dualtalk_stream : public stream_base {
public:
    void init_reader(asyn_read_mid &r) override;
    int seek(asyn_read_mid &r, weak_view &p1, weak_view &p2, weak_view &p3) override;
};

class stream_manager {
public:
    static stream_manager &instance();
    std::shared_ptr<stream_base> find_or_create(const std::string &key);
    void stop();
    void report(hl::json::document &out);

private:
    void delete_stream(stream_base *s, const std::string &key);
    std::mutex m_mutex;
    bool m_stopped = false;
    std::map<std::string, std::weak_ptr<stream_base>> m_streams;
};

class force_shared_manager {
public:
    static force_shared_manager &instance();
    boost::shared_ptr<const void> add(const std::string &name);
    void remove(const std::string &name);
    void report(hl::json::document &out);

private:
    struct entry {
        std::string name;
        boost::weak_ptr<const void> token;
    };
    std::mutex m_mutex;
    std::vector<entry> m_entries;
};

// Frame-head fields read by the library.
inline char frame_kind(const uint8_t *head) { return static_cast<char>(head[4]); }
uint64_t head_u64(const uint8_t *head, std::size_t at);

} // namespace kv_buffer
