#include "search_device.h"

#include "KvNetMsg.h"
#include "kv_net_log.h"
#include "kv_time.h"
#include "task_pool.h"

#include <boost/asio/post.hpp>
#include <json/json.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <set>

namespace kvnet {

namespace {

std::mutex &overrides_mutex()
{
    static std::mutex m;
    return m;
}

lan_overrides &overrides_slot()
{
    static lan_overrides o;
    return o;
}

// Message numbers by search kind + 1 (mod 256); any larger index sends 11.
constexpr std::uint16_t search_commands[] = {631, 11, 618, 11, 620, 623, 11, 625, 628,
                                             630, 11, 11, 636, 639, 640, 643, 644, 646};

std::uint32_t to_host(std::uint32_t net) { return ntohl(net); }

} // namespace

void set_lan_overrides(const lan_overrides &o)
{
    std::lock_guard<std::mutex> lock(overrides_mutex());
    overrides_slot() = o;
}

void clear_lan_overrides() { set_lan_overrides(lan_overrides()); }

lan_overrides current_lan_overrides()
{
    std::lock_guard<std::mutex> lock(overrides_mutex());
    return overrides_slot();
}

std::vector<std::uint32_t> get_local_interfaces()
{
    const lan_overrides o = current_lan_overrides();
    if (o.use_interfaces)
        return o.interfaces;
    std::vector<std::uint32_t> out;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    for (ifaddrs *i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || i->ifa_addr->sa_family != AF_INET)
            continue;
        const auto *sin = reinterpret_cast<const sockaddr_in *>(i->ifa_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (!inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text))
            continue;
        if (std::strcmp(text, "127.0.0.1") == 0)
            continue;
        out.push_back(sin->sin_addr.s_addr);
    }
    freeifaddrs(list);
    return out;
}

std::uint16_t search_command(std::uint8_t kind)
{
    const std::size_t index = std::uint8_t(kind + 1);
    return index < sizeof search_commands / sizeof search_commands[0] ? search_commands[index]
                                                                       : search_command_default;
}

std::uint32_t sync_search_wait_ms(std::uint16_t wait)
{
    if (wait == 0)
        return sync_wait_default_ms;
    return std::min<std::uint32_t>(wait, sync_wait_max_ms);
}

std::uint32_t async_search_idle_ms(std::uint32_t wait)
{
    return std::min(std::max(wait, search_idle_min_ms), search_idle_max_ms);
}

std::int32_t utc_offset_hours()
{
    const std::time_t epoch = 0;
    std::tm tm{};
    if (!localtime_r(&epoch, &tm))
        return 0;
    return tm.tm_hour > 12 ? tm.tm_hour - 24 : tm.tm_hour;
}

std::vector<std::uint8_t> build_search_request(std::uint16_t command, std::uint32_t seq, std::time_t now)
{
    std::vector<std::uint8_t> body(search_body_size, 0);
    put_u32(body.data() + 228, std::uint32_t(utc_offset_hours()));
    std::tm tm{};
    if (localtime_r(&now, &tm)) {
        put_u16(body.data() + 232, std::uint16_t(tm.tm_year + 1900));
        body[234] = std::uint8_t(tm.tm_mon + 1);
        body[235] = std::uint8_t(tm.tm_mday);
        body[236] = std::uint8_t(tm.tm_hour);
        body[237] = std::uint8_t(tm.tm_min);
        body[238] = std::uint8_t(tm.tm_sec);
    }
    MsgHeadWrap head;
    head.main = command;
    head.sub = 0;
    head.seq = seq;
    return make_message(head, body);
}

bool read_search_answer(const std::uint8_t *data, std::size_t len, std::uint16_t main, bool check_seq,
                        std::uint32_t seq, SearchDevRsp &out)
{
    if (!data || len < lan_head_size)
        return false;
    const MsgHeadWrap h = MsgHeadWrap::read(data);
    if (h.main != main || h.sub != 0 || (check_seq && h.seq != seq))
        return false;
    const std::size_t payload = std::min<std::size_t>(len - lan_head_size, h.size);
    std::memset(&out, 0, sizeof out);
    std::memcpy(&out, data + lan_head_size, std::min(payload, search_answer_size));
    return true;
}

std::string field_text(const char *field, std::size_t width)
{
    std::size_t n = 0;
    while (n < width && field[n])
        ++n;
    return std::string(field, n);
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> sync_blocks(std::uint32_t first, std::uint32_t last)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (std::uint64_t cur = first; cur <= last; cur += sync_block_addresses)
        out.emplace_back(std::uint32_t(cur), std::uint32_t(std::min<std::uint64_t>(sync_block_addresses, last - cur + 1)));
    return out;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> async_blocks(std::uint32_t first, std::uint32_t last)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    if (last < first)
        return out;
    std::uint64_t cur = first;
    for (;;) {
        if (cur + async_block_step < last) {
            out.emplace_back(std::uint32_t(cur), async_block_step);
            cur += async_block_step;
            continue;
        }
        out.emplace_back(std::uint32_t(cur), std::uint32_t(last - cur + 1));
        break;
    }
    return out;
}

bool skipped_destination(std::uint32_t host_order)
{
    const std::uint32_t octet = host_order >> 24;
    return octet == 0 || octet == 1 || octet == 255;
}

bool parse_ipv4(const char *text, std::uint32_t &host_order)
{
    in_addr a{};
    if (!text || inet_pton(AF_INET, text, &a) != 1)
        return false;
    host_order = ntohl(a.s_addr);
    return true;
}

tool_settings parse_tool_settings(const char *json)
{
    tool_settings out;
    if (!json)
        return out;
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const std::size_t len = std::strlen(json);
    if (!reader->parse(json, json + len, &root, &errors) || !root.isObject())
        return out;
    if (root["ssid"].isString())
        out.ssid = root["ssid"].asString();
    if (root["ssid_password"].isString())
        out.password = root["ssid_password"].asString();
    // An absent interval reads as 0, a number as its integer part; a value
    // that is no number at all (the reader would throw) repeats as a negative one.
    const Json::Value &interval = root["send_interval_millisecond"];
    if (interval.isNull())
        out.interval_ms = 0;
    else
        out.interval_ms = interval.isNumeric() && interval.isConvertibleTo(Json::intValue) ? interval.asInt() : -1;
    if (out.interval_ms < 0)
        out.interval_ms = tool_default_interval_ms;
    return out;
}

std::vector<std::uint8_t> build_tool_body(const std::string &ssid, const std::string &password)
{
    std::vector<std::uint8_t> body(tool_body_size, 0);
    put_u32(body.data(), std::uint32_t(tool_body_size));
    if (!ssid.empty() && ssid.size() <= tool_field_size)
        std::memcpy(body.data() + 4, ssid.data(), ssid.size());
    if (!password.empty() && password.size() <= tool_field_size)
        std::memcpy(body.data() + 4 + tool_field_size, password.data(), password.size());
    return body;
}

namespace {

// The MAC field of a tool answer: its text when it holds printable text,
// else the first six bytes in the usual colon form.
std::string tool_mac_text(const BoardCastToolRsp &r)
{
    const std::string text = field_text(r.mac_addr, sizeof r.mac_addr);
    const bool printable =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
    if (printable)
        return text;
    char b[3 * 6];
    const auto *m = reinterpret_cast<const unsigned char *>(r.mac_addr);
    std::snprintf(b, sizeof b, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
    return b;
}

} // namespace

std::string tool_report(const std::uint8_t *payload, std::int32_t len)
{
    BoardCastToolRsp r;
    std::memset(&r, 0, sizeof r);
    std::int32_t take = std::min<std::int32_t>(len, std::int32_t(tool_answer_size));
    if (len >= 4) {
        const std::int32_t own = std::int32_t(get_u32(payload));
        take = std::min(take, std::max(own, 0));
    }
    if (take > 0)
        std::memcpy(&r, payload, std::size_t(take));
    Json::Value v;
    char ip[16];
    std::snprintf(ip, sizeof ip, "%d.%d.%d.%d", r.ip[0], r.ip[1], r.ip[2], r.ip[3]);
    v["ip"] = ip;
    if (r.mac_addr[0] != 0)
        v["mac addr"] = tool_mac_text(r);
    const std::string type = field_text(r.device_type, sizeof r.device_type);
    if (!type.empty())
        v["device type"] = type;
    const std::string version = field_text(r.device_version, sizeof r.device_version);
    if (!version.empty())
        v["device version"] = version;
    return Json::writeString(Json::StreamWriterBuilder(), v);
}

std::uint32_t next_lan_seq()
{
    static std::atomic<std::uint32_t> counter{0};
    return ++counter;
}

// ---------------------------------------------------------------------------
// Asynchronous search client

kv_boardcast_client::kv_boardcast_client(std::uint32_t local_addr, std::uint32_t first, std::uint32_t count,
                                         bool broadcast, std::int8_t oem_type, std::uint32_t wait_ms,
                                         search_callback cb)
    : io_(kv::net_io_pool::instance().get_io_context()), socket_(io_.asio()), timer_(io_.asio()),
      local_(boost::asio::ip::address_v4(to_host(local_addr)), 0), callback_(std::move(cb)),
      broadcast_(broadcast), oem_type_(oem_type), first_(first), count_(count),
      idle_ms_(async_search_idle_ms(wait_ms)), port_(current_lan_overrides().port)
{
}

kv_boardcast_client::kv_boardcast_client(std::uint32_t local_addr, const tool_settings &settings, tool_callback cb)
    : io_(kv::net_io_pool::instance().get_io_context()), socket_(io_.asio()), timer_(io_.asio()),
      local_(boost::asio::ip::address_v4(to_host(local_addr)), 0), tool_callback_(std::move(cb)), tool_mode_(true),
      ssid_(settings.ssid), password_(settings.password), interval_ms_(settings.interval_ms),
      expected_command_(tool_command), broadcast_(true), first_(current_lan_overrides().tool_destination), count_(1),
      send_stall_ms_(unlimited_ms), idle_ms_(unlimited_ms), port_(current_lan_overrides().port)
{
}

kv_boardcast_client::~kv_boardcast_client() = default;

void kv_boardcast_client::start()
{
    boost::asio::post(io_.asio(), [self = shared_from_this()] { self->start_step(); });
}

void kv_boardcast_client::start_step()
{
    if (stopped_)
        return;
    if (tool_mode_) {
        MsgHeadWrap head;
        head.main = tool_command;
        request_ = make_message(head, build_tool_body(ssid_, password_));
    } else {
        expected_command_ = search_command(std::uint8_t(oem_type_));
        request_ = build_search_request(expected_command_, 0, std::time(nullptr));
    }
    boost::system::error_code ec;
    socket_.open(local_.protocol(), ec);
    if (!ec)
        socket_.bind(local_, ec);
    if (!ec && broadcast_) {
        socket_.set_option(boost::asio::socket_base::broadcast(true), ec);
        if (!ec) {
            boost::system::error_code ignored;
            socket_.set_option(boost::asio::socket_base::receive_buffer_size(lan_broadcast_rcvbuf), ignored);
        }
    }
    if (ec) {
        if (gEnableBroadcastStatus)
            log_net_error("search client %s cannot open: %s\n", local_.address().to_string().c_str(),
                          ec.message().c_str());
        end_report();
        return;
    }
    running_ = true;
    arm_timer();
    start_send({});
}

void kv_boardcast_client::arm_timer()
{
    timer_armed_ = true;
    timer_.expires_after(scaled_ms(tool_mode_ ? interval_ms_ : search_tick_ms));
    timer_.async_wait([self = shared_from_this()](const boost::system::error_code &ec) { self->handle_timer(ec); });
}

void kv_boardcast_client::handle_timer(const boost::system::error_code &ec)
{
    timer_armed_ = false;
    if (!running_ || ec)
        return;
    if (tool_mode_) {
        if (!sending_) {
            sent_ = 0;
            start_send({});
            if (!running_)
                return;
        }
    } else {
        if (sending_)
            send_time_ += search_tick_ms;
        if (receiving_)
            recv_time_ += search_tick_ms;
    }
    if (send_time_ >= send_stall_ms_ || recv_time_ >= idle_ms_) {
        end_report();
        return;
    }
    arm_timer();
}

void kv_boardcast_client::start_send(const boost::system::error_code &ec)
{
    for (;;) {
        if (!running_ || !socket_.is_open() || ec) {
            end_report();
            return;
        }
        send_time_ = 0;
        sending_ = true;
        if (sent_ >= count_) {
            send_time_ = 0;
            sending_ = false;
            if (receiving_)
                return;
            start_recv({}, 0, true);
            return;
        }
        const std::uint32_t dest = first_ + sent_;
        ++sent_;
        if (!broadcast_ && skipped_destination(dest))
            continue;
        if (tool_mode_)
            put_u32(request_.data() + 12, tool_seq_++);
        const boost::asio::ip::udp::endpoint to(boost::asio::ip::address_v4(dest), port_);
        socket_.async_send_to(boost::asio::buffer(request_), to,
                              [self = shared_from_this()](const boost::system::error_code &e, std::size_t) {
                                  self->start_send(e);
                              });
        return;
    }
}

void kv_boardcast_client::start_recv(const boost::system::error_code &ec, std::size_t bytes, bool first)
{
    if (!running_ || !socket_.is_open() || ec) {
        end_report();
        return;
    }
    recv_time_ = 0;
    receiving_ = true;
    if (!first && tool_mode_) {
        if (bytes >= lan_head_size && bytes <= lan_receive_buffer) {
            const MsgHeadWrap h = MsgHeadWrap::read(rx_);
            if (h.main == expected_command_ && h.sub == 0) {
                const std::size_t payload = std::min<std::size_t>(bytes - lan_head_size, h.size);
                if (tool_callback_)
                    tool_callback_(rx_ + lan_head_size, std::int32_t(payload), this);
                if (!running_)
                    return;
            }
        }
    } else if (!first) {
        SearchDevRsp rsp;
        // A datagram longer than the receive buffer is not an answer.
        if (bytes <= lan_receive_buffer && read_search_answer(rx_, bytes, expected_command_, false, 0, rsp)) {
            if (callback_)
                callback_(&rsp, this);
            if (!running_)
                return;
        } else if (gEnableBroadcastStatus) {
            log_net_error("search dev ignore invalid msg\n");
        }
    }
    std::memset(rx_, 0, lan_head_size);
    socket_.async_receive_from(boost::asio::buffer(rx_, sizeof rx_), sender_,
                               [self = shared_from_this()](const boost::system::error_code &e, std::size_t n) {
                                   self->start_recv(e, n, false);
                               });
}

void kv_boardcast_client::end_report()
{
    if (!stopped_ && callback_)
        callback_(nullptr, this);
    if (!stopped_ && tool_callback_)
        tool_callback_(nullptr, 0, this);
    stop();
}

void kv_boardcast_client::stop()
{
    if (io_.running_in_this_thread()) {
        stop_step();
        return;
    }
    auto self = shared_from_this();
    io_.sync_call([self] { self->stop_step(); });
}

void kv_boardcast_client::stop_step()
{
    stopped_ = true;
    running_ = false;
    boost::system::error_code ignored;
    if (socket_.is_open()) {
        socket_.shutdown(boost::asio::socket_base::shutdown_both, ignored);
        socket_.close(ignored);
    }
    if (timer_armed_) {
        timer_armed_ = false;
        timer_.cancel();
    }
}

// ---------------------------------------------------------------------------
// Asynchronous search

void start_clients(std::mutex &mutex, boardcast_client_list &owned, const boardcast_client_list &made)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        owned = made;
    }
    for (auto &c : made)
        c.second->start();
}

void stop_clients(std::mutex &mutex, boardcast_client_list &owned, bool *stopping)
{
    boardcast_client_list list;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
            *stopping = true;
        list = owned;
    }
    for (auto &c : list)
        c.second->stop();
    std::lock_guard<std::mutex> lock(mutex);
    owned.clear();
}

CSearchDevice::CSearchDevice() = default;
CSearchDevice::~CSearchDevice() = default;

bool CSearchDevice::Start(const KvNetSearchDeviceParam *param)
{
    if (!param || !param->callback)
        return false;
    callback_ = param->callback;
    user_ = param->user;
    const std::vector<std::uint32_t> locals = get_local_interfaces();
    if (locals.empty())
        return false;
    std::uint32_t first = lan_broadcast_addr;
    std::uint32_t last = lan_broadcast_addr;
    const bool range = param->start_ip && param->end_ip;
    if (range) {
        if (!parse_ipv4(param->start_ip, first) || !parse_ipv4(param->end_ip, last))
            return false;
        if (last < first || std::uint64_t(last) - first + 1 > max_range_addresses)
            return false;
    }
    const auto blocks = range ? async_blocks(first, last)
                              : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{lan_broadcast_addr, 1}};
    boardcast_client_list made;
    for (const auto &b : blocks)
        for (std::uint32_t local : locals) {
            auto c = std::make_shared<kv_boardcast_client>(
                local, b.first, b.second, !range, param->oem_type, param->wait_ms,
                [this](const SearchDevRsp *rsp, kv_boardcast_client *client) { SearchCallback(rsp, client); });
            made.emplace_back(c.get(), c);
        }
    if (made.empty())
        return false;
    start_clients(mutex_, clients_, made);
    return true;
}

bool CSearchDevice::Stop()
{
    stop_clients(mutex_, clients_, &stopping_);
    return true;
}

void CSearchDevice::SearchCallback(const SearchDevRsp *rsp, kv_boardcast_client *client)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_)
        return;
    auto it = std::find_if(clients_.begin(), clients_.end(), [client](const auto &e) { return e.first == client; });
    if (it != clients_.end()) {
        if (!rsp) {
            clients_.erase(it);
        } else {
            const std::string mac = field_text(rsp->mac_addr, sizeof rsp->mac_addr);
            if (mac.empty() || !reported_.insert(mac).second)
                return;
            callback_(rsp, user_);
            return;
        }
    }
    if (clients_.empty())
        callback_(nullptr, user_);
}

std::size_t CSearchDevice::client_count()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return clients_.size();
}

// ---------------------------------------------------------------------------
// Broadcast tool

CBoardCastTool::CBoardCastTool() = default;
CBoardCastTool::~CBoardCastTool() = default;

bool CBoardCastTool::Start(const KvNetBoardCastToolParam *param)
{
    // Without its text the tool would broadcast nothing worth sending.
    if (!param || !param->callback || !param->json)
        return false;
    callback_ = param->callback;
    user_ = param->user;
    const std::vector<std::uint32_t> locals = get_local_interfaces();
    if (locals.empty())
        return false;
    const tool_settings settings = parse_tool_settings(param->json);
    boardcast_client_list made;
    for (std::uint32_t local : locals) {
        auto c = std::make_shared<kv_boardcast_client>(
            local, settings,
            [this](const std::uint8_t *p, std::int32_t n, kv_boardcast_client *client) { SearchCallback(p, n, client); });
        made.emplace_back(c.get(), c);
    }
    start_clients(mutex_, clients_, made);
    return true;
}

bool CBoardCastTool::Stop()
{
    stop_clients(mutex_, clients_, nullptr);
    return true;
}

void CBoardCastTool::SearchCallback(const std::uint8_t *payload, std::int32_t len, kv_boardcast_client *)
{
    if (!payload || len == 0 || !callback_)
        return;
    const std::string report = tool_report(payload, len);
    callback_(report.c_str(), user_);
}

std::size_t CBoardCastTool::client_count()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return clients_.size();
}

// ---------------------------------------------------------------------------
// Synchronous search

KvNetSearchDevParamWrapper::KvNetSearchDevParamWrapper(KvNetSearchDevCallbackFun cb, void *user,
                                                       std::uint8_t kind, std::uint16_t wait)
    : callback_(cb), user_(user), kind_(kind), wait_(wait)
{
}

void KvNetSearchDevParamWrapper::add(std::vector<SearchDevRsp> answers)
{
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}

KvNetSearchDevParamWrapper::~KvNetSearchDevParamWrapper()
{
    if (!callback_)
        return;
    std::set<std::string> seen;
    for (const SearchDevRsp &a : answers_) {
        if (!seen.insert(field_text(a.mac_addr, sizeof a.mac_addr)).second)
            continue;
        callback_(&a, user_);
    }
    callback_(nullptr, user_);
}

timeval to_timeval(std::chrono::milliseconds ms)
{
    timeval tv{};
    tv.tv_sec = time_t(ms.count() / 1000);
    tv.tv_usec = suseconds_t((ms.count() % 1000) * 1000);
    return tv;
}

namespace {

struct sync_task {
    std::shared_ptr<KvNetSearchDevParamWrapper> context;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    bool broadcast = false;
};

// Sockets of the searches that wait for answers now. A shut-down of the SDK
// shuts them, so their tasks end with it instead of waiting out their time
// (at exit the callbacks they report into are about to go).
struct running_searches {
    std::mutex mutex;
    std::set<int> fds;
    bool stopping = false;
};

running_searches &searches()
{
    static auto *r = new running_searches; // never destroyed: a late task still finds it
    return *r;
}

void wake_searches(bool stopping)
{
    running_searches &r = searches();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.stopping = stopping;
    if (stopping)
        for (int fd : r.fds)
            ::shutdown(fd, SHUT_RD);
}

[[maybe_unused]] const bool g_waker_set = (set_task_waker(&wake_searches), true);

bool searches_stopping()
{
    running_searches &r = searches();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.stopping;
}

// Holds a socket in the running searches; released before the socket is
// closed, so a shut-down never reaches a number the system gave out again.
class running_search {
public:
    explicit running_search(int fd) : fd_(fd)
    {
        running_searches &r = searches();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.fds.insert(fd_);
        if (r.stopping)
            ::shutdown(fd_, SHUT_RD);
    }
    ~running_search()
    {
        running_searches &r = searches();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.fds.erase(fd_);
    }
    running_search(const running_search &) = delete;
    running_search &operator=(const running_search &) = delete;

private:
    int fd_;
};

class udp_fd {
public:
    udp_fd() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {}
    ~udp_fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    udp_fd(const udp_fd &) = delete;
    udp_fd &operator=(const udp_fd &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

void run_sync_search(sync_task &t)
{
    const lan_overrides o = current_lan_overrides();
    const std::uint16_t command = search_command(t.context->kind());
    const std::uint32_t seq = next_lan_seq();
    const std::vector<std::uint8_t> request = build_search_request(command, seq, std::time(nullptr));
    udp_fd fd;
    if (fd.get() < 0)
        return;
    const running_search running(fd.get());
    if (searches_stopping())
        return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    if (::bind(fd.get(), reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
        return;
    const int on = 1;
    if (t.broadcast && ::setsockopt(fd.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        return;
    const timeval send_tv = to_timeval(scaled_ms(1000));
    const timeval recv_tv = to_timeval(scaled_ms(sync_search_wait_ms(t.context->wait())));
    const int rcvbuf = lan_broadcast_rcvbuf;
    if (::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &send_tv, sizeof send_tv) != 0 ||
        ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &recv_tv, sizeof recv_tv) != 0)
        return;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);

    for (std::uint32_t i = 0; i < t.count && !searches_stopping(); ++i) {
        const std::uint32_t dest = t.first + i;
        if (!t.broadcast && skipped_destination(dest))
            continue;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(dest);
        to.sin_port = htons(o.port);
        if (gEnableBroadcastStatus) {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &to.sin_addr, text, sizeof text);
            log_net_error("search dev begin ip=%s, port=%u\n", text, unsigned(o.port));
        }
        ::sendto(fd.get(), request.data(), request.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }

    std::vector<SearchDevRsp> answers;
    const auto end = std::chrono::steady_clock::now() + scaled_ms(sync_search_total_ms);
    std::uint8_t buf[lan_receive_buffer];
    while (std::chrono::steady_clock::now() <= end) {
        const ssize_t n = ::recv(fd.get(), buf, sizeof buf, MSG_TRUNC);
        if (n < 0 || searches_stopping())
            break;
        SearchDevRsp rsp;
        if (std::size_t(n) <= sizeof buf && read_search_answer(buf, std::size_t(n), command, true, seq, rsp)) {
            if (answers.size() < max_answers_per_task)
                answers.push_back(rsp);
        } else if (gEnableBroadcastStatus) {
            log_net_error("search dev ignore invalid msg\n");
        }
    }
    if (gEnableBroadcastStatus)
        log_net_error("%u dev searched\n", unsigned(answers.size()));
    t.context->add(std::move(answers));
}

void sync_search_task(void *arg)
{
    std::unique_ptr<sync_task> t(static_cast<sync_task *>(arg));
    run_sync_search(*t);
}

void queue_sync_task(const std::shared_ptr<KvNetSearchDevParamWrapper> &context, std::uint32_t first,
                     std::uint32_t count, bool broadcast)
{
    auto *t = new sync_task{context, first, count, broadcast};
    if (task_add(&sync_search_task, t) != 0)
        delete t;
}

} // namespace

} // namespace kvnet

using namespace kvnet;

namespace {

// The handle of a search or tool is the object itself; null when it cannot start.
template <typename Owner, typename Param>
void *start_lan_owner(const Param *param)
{
    auto *o = new Owner();
    if (!o->Start(param)) {
        delete o;
        return nullptr;
    }
    return o;
}

template <typename Owner>
void stop_lan_owner(void **handle)
{
    if (!handle || !*handle)
        return;
    auto *o = static_cast<Owner *>(*handle);
    o->Stop();
    delete o;
    *handle = nullptr;
}

} // namespace

extern "C" {

void KvNetSearchDev(const KvNetSearchDevParam *param)
{
    if (!param)
        return;
    auto context = std::make_shared<KvNetSearchDevParamWrapper>(param->callback, param->user, param->kind,
                                                                param->wait_ms);
    queue_sync_task(context, lan_broadcast_addr, 1, true);
}

void KvNetSearchDevPoint2Point(const KvNetSearchDevPoint2PointParam *param)
{
    if (!param)
        return;
    auto context = std::make_shared<KvNetSearchDevParamWrapper>(param->callback, param->user, param->kind,
                                                                param->wait_ms);
    const std::string start = field_text(param->start_ip, sizeof param->start_ip);
    const std::string stop = field_text(param->stop_ip, sizeof param->stop_ip);
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    // An unusable range runs no task; the context's release still reports the end.
    if (!parse_ipv4(start.c_str(), first) || !parse_ipv4(stop.c_str(), last) || last < first ||
        std::uint64_t(last) - first + 1 > max_range_addresses)
        return;
    for (const auto &b : sync_blocks(first, last))
        queue_sync_task(context, b.first, b.second, false);
}

void *KvNetStartSearchDevice(const KvNetSearchDeviceParam *param) { return start_lan_owner<CSearchDevice>(param); }

void KvNetStopSearchDevice(void **handle) { stop_lan_owner<CSearchDevice>(handle); }

void *KvNetStartBoardCastTool(const KvNetBoardCastToolParam *param) { return start_lan_owner<CBoardCastTool>(param); }

void KvNetStopBoardCastTool(void **handle) { stop_lan_owner<CBoardCastTool>(handle); }

} // extern "C"
