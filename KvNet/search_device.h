#pragma once
// LAN search of the devices of the line: the datagrams (request building and
// answer reading are plain functions over bytes), the local addresses they
// leave from, the asynchronous search on the I/O thread (CSearchDevice), the
// broadcast tool (CBoardCastTool) and the result context of the synchronous
// search (KvNetSearchDev).
#include "KvNetLan.h"
#include "io_context_pool.h"

#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <sys/time.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kvnet {

constexpr std::uint16_t lan_port = KvNetLanPort;
constexpr std::uint32_t lan_broadcast_addr = 0xFFFFFFFFu;     // host order
constexpr std::size_t lan_head_size = 16;
constexpr std::size_t search_body_size = 744;
constexpr std::size_t search_request_size = lan_head_size + search_body_size;
constexpr std::size_t search_answer_size = sizeof(SearchDevRsp);
constexpr std::size_t lan_receive_buffer = 1500;              // one datagram
constexpr int lan_broadcast_rcvbuf = 1048576;
constexpr std::uint32_t search_tick_ms = 500;
constexpr std::uint32_t search_send_stall_ms = 1000;
constexpr std::uint32_t search_idle_min_ms = 1000;
constexpr std::uint32_t search_idle_max_ms = 60000;
constexpr std::uint32_t sync_wait_default_ms = 250;
constexpr std::uint32_t sync_wait_max_ms = 60000;
constexpr std::uint32_t sync_search_total_ms = 5000;
constexpr std::uint32_t sync_block_addresses = 10;
constexpr std::uint32_t async_block_step = 10;
constexpr std::uint16_t search_command_default = 11;
constexpr std::uint16_t tool_command = 49153;
constexpr std::size_t tool_body_size = 76;
constexpr std::size_t tool_field_size = 36;
constexpr std::size_t tool_answer_size = 96;
constexpr std::int32_t tool_default_interval_ms = 1000;
constexpr std::uint32_t unlimited_ms = 0xFFFFFFFFu;
// Largest address range a search accepts; a wider one is refused rather than
// turned into thousands of sockets and tasks.
constexpr std::uint32_t max_range_addresses = 4096;
// Answers one synchronous search task keeps at most.
constexpr std::size_t max_answers_per_task = 8192;

// What tests replace: the destination port of every LAN datagram, the local
// addresses (network byte order) the datagrams leave from, and the receive
// time-out of the change of settings.
struct lan_overrides {
    std::uint16_t port = lan_port;
    bool use_interfaces = false;
    std::vector<std::uint32_t> interfaces;
    int modify_receive_timeout_ms = 10000;
    // Destination of the broadcast tool (host order); a test points it at a
    // loopback address so that nothing leaves the machine.
    std::uint32_t tool_destination = 0xFFFFFFFFu;
};
void set_lan_overrides(const lan_overrides &o);
void clear_lan_overrides();
lan_overrides current_lan_overrides();

// Socket time-out of the LAN sockets (SO_SNDTIMEO / SO_RCVTIMEO).
timeval to_timeval(std::chrono::milliseconds ms);

// Local IPv4 addresses (network byte order) from which search datagrams leave;
// "127.0.0.1" is never among them.
std::vector<std::uint32_t> get_local_interfaces();

// Message number of the search request for a search kind / OEM type byte.
std::uint16_t search_command(std::uint8_t kind);
// Receive time-out of the synchronous search for the caller's wait time.
std::uint32_t sync_search_wait_ms(std::uint16_t wait);
// Idle limit of the asynchronous search for the caller's wait time.
std::uint32_t async_search_idle_ms(std::uint32_t wait);

// Offset of local time from UTC in whole hours, as the device wants it: the
// local hour at the epoch, less 24 when above 12.
std::int32_t utc_offset_hours();
// The 760-byte search request (head and body) for the local time `now`.
std::vector<std::uint8_t> build_search_request(std::uint16_t command, std::uint32_t seq, std::time_t now);

// Reads a search answer: false unless it is at least a head long, carries the
// expected main and sub 0 (and, when check_seq, the expected seq). The
// payload (the smaller of the bytes received and the head's size) is copied
// into a zeroed record, at most 452 bytes.
bool read_search_answer(const std::uint8_t *data, std::size_t len, std::uint16_t main, bool check_seq,
                        std::uint32_t seq, SearchDevRsp &out);

// A zero-terminated field text, never read past the field.
std::string field_text(const char *field, std::size_t width);

// Blocks of destinations (first, count), host byte order. The synchronous
// search cuts the range into runs of ten; the asynchronous one lets the last
// block hold up to eleven addresses. Empty when last < first.
std::vector<std::pair<std::uint32_t, std::uint32_t>> sync_blocks(std::uint32_t first, std::uint32_t last);
std::vector<std::pair<std::uint32_t, std::uint32_t>> async_blocks(std::uint32_t first, std::uint32_t last);
// A range destination whose first octet is 0, 1 or 255 is never sent to.
bool skipped_destination(std::uint32_t host_order);
// Parses a dotted IPv4 text into host byte order.
bool parse_ipv4(const char *text, std::uint32_t &host_order);

// Next value of the process-wide seq counter of the LAN datagrams.
std::uint32_t next_lan_seq();

// The broadcast tool's settings, read from its JSON text.
struct tool_settings {
    std::string ssid;
    std::string password;
    std::int32_t interval_ms = 0;
};
tool_settings parse_tool_settings(const char *json);
// The 76-byte body of a tool datagram: its own length, then the network name
// and its password, each copied only when 1 to 36 bytes long.
std::vector<std::uint8_t> build_tool_body(const std::string &ssid, const std::string &password);
// The JSON report of one tool answer (payload of `len` bytes).
std::string tool_report(const std::uint8_t *payload, std::int32_t len);

class kv_boardcast_client;
using boardcast_client_list = std::vector<std::pair<kv_boardcast_client *, std::shared_ptr<kv_boardcast_client>>>;
// Hands the made clients to the owner's list (under its mutex), then starts
// them in list order.
void start_clients(std::mutex &mutex, boardcast_client_list &owned, const boardcast_client_list &made);
// Marks the owner as stopping (when given), stops the clients with the mutex
// released, so that a callback waiting for it on the I/O thread can finish,
// then empties the list.
void stop_clients(std::mutex &mutex, boardcast_client_list &owned, bool *stopping);

// Asynchronous search: one client per local address and per block.
class CSearchDevice {
public:
    CSearchDevice();
    ~CSearchDevice();
    CSearchDevice(const CSearchDevice &) = delete;
    CSearchDevice &operator=(const CSearchDevice &) = delete;

    bool Start(const KvNetSearchDeviceParam *param);
    bool Stop();
    void SearchCallback(const SearchDevRsp *rsp, kv_boardcast_client *client);
    std::size_t client_count();

private:
    KvNetSearchDevCallbackFun callback_ = nullptr;
    void *user_ = nullptr;
    std::mutex mutex_;
    bool stopping_ = false;
    std::set<std::string> reported_;
    boardcast_client_list clients_;
};

// Broadcast tool: one client per local address repeats the network name and
// password to every device until stopped; each answer becomes a JSON report.
class CBoardCastTool {
public:
    CBoardCastTool();
    ~CBoardCastTool();
    CBoardCastTool(const CBoardCastTool &) = delete;
    CBoardCastTool &operator=(const CBoardCastTool &) = delete;

    bool Start(const KvNetBoardCastToolParam *param);
    bool Stop();
    void SearchCallback(const std::uint8_t *payload, std::int32_t len, kv_boardcast_client *client);
    std::size_t client_count();

private:
    KvNetBoardCastToolCallbackFun callback_ = nullptr;
    void *user_ = nullptr;
    std::mutex mutex_;
    boardcast_client_list clients_;
};

// One UDP socket bound to one local address that sends the search request to
// a run of destinations and hands every valid answer to its owner; in tool
// mode it repeats the tool datagram to the broadcast address.
class kv_boardcast_client : public std::enable_shared_from_this<kv_boardcast_client> {
public:
    using search_callback = std::function<void(const SearchDevRsp *, kv_boardcast_client *)>;
    using tool_callback = std::function<void(const std::uint8_t *, std::int32_t, kv_boardcast_client *)>;
    kv_boardcast_client(std::uint32_t local_addr, std::uint32_t first, std::uint32_t count, bool broadcast,
                        std::int8_t oem_type, std::uint32_t wait_ms, search_callback cb);
    kv_boardcast_client(std::uint32_t local_addr, const tool_settings &settings, tool_callback cb);
    ~kv_boardcast_client();

    void start();
    void stop();

private:
    void start_step();
    void stop_step();
    void handle_timer(const boost::system::error_code &ec);
    void start_send(const boost::system::error_code &ec);
    void start_recv(const boost::system::error_code &ec, std::size_t bytes, bool first);
    void arm_timer();
    void end_report();

    bool running_ = false;
    bool stopped_ = false;
    kv::io_context &io_;
    boost::asio::ip::udp::socket socket_;
    boost::asio::steady_timer timer_;
    boost::asio::ip::udp::endpoint local_;
    boost::asio::ip::udp::endpoint sender_;
    search_callback callback_;
    tool_callback tool_callback_;
    bool tool_mode_ = false;
    std::string ssid_;
    std::string password_;
    std::int32_t interval_ms_ = 0;
    std::uint32_t tool_seq_ = 0;
    std::uint16_t expected_command_ = search_command_default;
    bool broadcast_ = false;
    std::int8_t oem_type_ = 0;
    std::uint32_t first_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t sent_ = 0;
    std::uint32_t send_stall_ms_ = search_send_stall_ms;
    std::uint32_t idle_ms_ = search_idle_min_ms;
    std::uint16_t port_ = lan_port;
    // One spare byte tells a datagram longer than the receive buffer.
    std::uint8_t rx_[lan_receive_buffer + 1] = {};
    std::vector<std::uint8_t> request_;
    std::uint64_t send_time_ = 0;
    std::uint64_t recv_time_ = 0;
    bool sending_ = false;
    bool receiving_ = false;
    bool timer_armed_ = false;
};

// Result context of the synchronous search, shared by its tasks; the last
// owner's release reports the answers (duplicates by MAC address text
// dropped) and then the null record.
class KvNetSearchDevParamWrapper {
public:
    KvNetSearchDevParamWrapper(KvNetSearchDevCallbackFun cb, void *user, std::uint8_t kind, std::uint16_t wait);
    ~KvNetSearchDevParamWrapper();
    KvNetSearchDevParamWrapper(const KvNetSearchDevParamWrapper &) = delete;
    KvNetSearchDevParamWrapper &operator=(const KvNetSearchDevParamWrapper &) = delete;

    void add(std::vector<SearchDevRsp> answers);
    std::uint8_t kind() const { return kind_; }
    std::uint16_t wait() const { return wait_; }

private:
    KvNetSearchDevCallbackFun callback_;
    void *user_;
    std::uint8_t kind_;
    std::uint16_t wait_;
    std::mutex mutex_;
    std::vector<SearchDevRsp> answers_;
};

} // namespace kvnet
