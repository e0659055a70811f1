#include "modify_device.h"

#include "KvNetMsg.h"
#include "kv_net_log.h"
#include "kv_time.h"
#include "search_device.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace kvnet {

namespace {

const std::uint8_t *bytes_of(const void *p) { return static_cast<const std::uint8_t *>(p); }

std::size_t text_length(const char *field, std::size_t width)
{
    std::size_t n = 0;
    while (n < width && field[n])
        ++n;
    return n;
}

// The host's IPv4 addresses by host name lookup (network byte order).
std::vector<std::uint32_t> host_addresses()
{
    const lan_overrides o = current_lan_overrides();
    if (o.use_interfaces)
        return o.interfaces;
    std::vector<std::uint32_t> out;
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return out;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *res = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &res) != 0)
        return out;
    for (addrinfo *a = res; a; a = a->ai_next) {
        const std::uint32_t addr = reinterpret_cast<const sockaddr_in *>(a->ai_addr)->sin_addr.s_addr;
        if (std::find(out.begin(), out.end(), addr) == out.end())
            out.push_back(addr);
    }
    freeaddrinfo(res);
    return out;
}

struct modify_job {
    std::uint32_t local = 0;            // network byte order
    std::uint16_t main = 0;
    std::vector<std::uint8_t> body;
    char head[modify_head_text + 1] = {};
    bool point_to_point = false;
    std::uint32_t target = 0;           // network byte order
};

bool run_modify(const modify_job &job)
{
    const lan_overrides o = current_lan_overrides();
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    std::unique_ptr<int, void (*)(int *)> guard(new int(fd), [](int *p) {
        ::close(*p);
        delete p;
    });
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = job.local;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
        return false;
    const int on = 1;
    if (!job.point_to_point && ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        return false;
    const timeval send_tv = to_timeval(std::chrono::milliseconds(modify_send_timeout_ms));
    const timeval recv_tv = to_timeval(std::chrono::milliseconds(std::max(1, o.modify_receive_timeout_ms)));
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_tv, sizeof send_tv) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &recv_tv, sizeof recv_tv) != 0)
        return false;
    MsgHeadWrap head;
    head.main = job.main;
    head.seq = next_lan_seq();
    const std::vector<std::uint8_t> msg = make_message(head, job.body);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = job.point_to_point ? job.target : htonl(INADDR_BROADCAST);
    to.sin_port = htons(o.port);
    if (::sendto(fd, msg.data(), msg.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) !=
        ssize_t(msg.size()))
        return false;
    std::uint8_t buf[lan_receive_buffer];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_TRUNC);
        if (n < 0)
            return false;
        if (std::size_t(n) > sizeof buf)
            continue;
        const int verdict = modify_answer_verdict(buf, std::size_t(n), job.main, head.seq, job.head);
        if (verdict >= 0)
            return verdict == 1;
    }
}

} // namespace

std::vector<std::uint8_t> build_short_form(const KvNetNewDevInfo &info)
{
    std::vector<std::uint8_t> s(modify_short_size, 0);
    const std::uint8_t *n = bytes_of(&info);
    std::memcpy(s.data() + 0, n + 0, 16);
    std::memcpy(s.data() + 16, n + 16, 10);
    std::memcpy(s.data() + 26, n + 80, 14);
    std::memcpy(s.data() + 40, n + 144, 16);
    std::memcpy(s.data() + 56, n + 160, 4);
    std::memcpy(s.data() + 60, n + 164, 4);
    std::memcpy(s.data() + 80, n + 168, 32);
    std::memcpy(s.data() + 112, n + 200, 4);
    std::memcpy(s.data() + 72, n + 208, 8);
    put_u16(s.data() + 64, std::uint16_t(get_u32(n + 216)));
    put_u16(s.data() + 66, std::uint16_t(get_u32(n + 220)));
    s[68] = n[224];
    s[69] = n[225];
    s[70] = n[226];
    return s;
}

KvNetNewDevInfo new_form_from_old(const KvNetOldDevInfo &old)
{
    KvNetNewDevInfo info;
    std::memset(&info, 0, sizeof info);
    auto *n = reinterpret_cast<std::uint8_t *>(&info);
    const std::uint8_t *s = bytes_of(&old);
    std::memcpy(n + 0, s + 0, 16);
    // Only the short form's own text widths: the bytes behind a text that
    // fills its field belong to the next field.
    std::memcpy(n + 16, s + 16, 10);
    std::memcpy(n + 80, s + 26, 14);
    std::memcpy(n + 144, s + 40, 16);
    std::memcpy(n + 160, s + 56, 4);
    std::memcpy(n + 164, s + 60, 4);
    std::memcpy(n + 168, s + 80, 32);
    std::memcpy(n + 200, s + 112, 8);
    std::memcpy(n + 208, s + 72, 8);
    put_u32(n + 216, get_u16(s + 64));
    put_u32(n + 220, get_u16(s + 66));
    n[224] = s[68];
    n[225] = s[69];
    n[226] = s[70];
    return info;
}

bool needs_short_form(const KvNetNewDevInfo &info)
{
    return text_length(info.user, sizeof info.user) <= 9 || text_length(info.password, sizeof info.password) <= 13;
}

int modify_answer_verdict(const std::uint8_t *data, std::size_t len, std::uint16_t main, std::uint32_t seq,
                          const char *head)
{
    if (!data || len < lan_head_size)
        return -1;
    const MsgHeadWrap h = MsgHeadWrap::read(data);
    if (h.main != main || h.sub != 0 || h.seq != seq)
        return -1;
    const std::size_t body = std::min<std::size_t>(len - lan_head_size, h.size);
    const std::size_t want = text_length(head, modify_head_text);
    if (body < want || std::memcmp(data + lan_head_size, head, want) != 0)
        return -1;
    return h.ack == 0 ? 1 : 0;
}

} // namespace kvnet

using namespace kvnet;

extern "C" {

int KvNetSetNewDevInfoEx(const KvNetNewDevInfo *info)
{
    if (!info)
        return 0;
    std::vector<std::uint32_t> locals = host_addresses();
    if (locals.empty())
        locals.push_back(htonl(INADDR_ANY));
    const bool short_form = needs_short_form(*info);
    std::vector<modify_job> jobs;
    for (std::uint32_t local : locals) {
        modify_job j;
        j.local = local;
        j.main = main_modify_new;
        j.body.assign(bytes_of(info), bytes_of(info) + modify_body_size);
        std::memcpy(j.head, info->head, modify_head_text);
        j.point_to_point = info->point_to_point != 0;
        std::memcpy(&j.target, bytes_of(info) + 144, 4);
        jobs.push_back(j);
        if (short_form) {
            j.main = main_modify_short;
            j.body = build_short_form(*info);
            jobs.push_back(j);
        }
    }
    std::vector<std::thread> threads;
    std::unique_ptr<std::atomic<bool>[]> ok(new std::atomic<bool>[jobs.size()]);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        ok[i] = false;
        try {
            threads.emplace_back([&jobs, &ok, i] { ok[i] = run_modify(jobs[i]); });
        } catch (...) {
            // A thread that cannot be made counts as failed.
        }
    }
    for (auto &t : threads)
        t.join();
    for (std::size_t i = 0; i < jobs.size(); ++i)
        if (ok[i])
            return 1;
    return 0;
}

int KvNetSetNewDevInfo(const KvNetOldDevInfo *info)
{
    if (!info)
        return 0;
    const KvNetNewDevInfo full = new_form_from_old(*info);
    return KvNetSetNewDevInfoEx(&full);
}

} // extern "C"
