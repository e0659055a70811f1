#include "onvif_lan_search.h"

#include "KvTextCut.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace kv_onvifs {

namespace {

constexpr uint32_t kDefaultWebPort = 80;
constexpr auto kThreadStartGap = std::chrono::microseconds(100);
const char kProbeTag[] = "test";

// A found camera's own text into the search record: a longer one keeps the
// letters that fit whole.
template <std::size_t N, std::size_t M> void copy_field(char (&dst)[N], const char (&src)[M])
{
    kvtext::copy_cut(dst, N, src, strnlen(src, M));
}

uint8_t as_byte(int32_t v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

void on_probe(nvc_probe_item_s *item, void *user)
{
    if (item && user)
        static_cast<search_done *>(user)->add(*item);
}

} // namespace

search_done::~search_done()
{
    if (!m_active || !m_callback)
        return;
    std::vector<nvc_probe_item_s> items;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        items.swap(m_results);
    }
    for (const SearchDevRsp &r : records(std::move(items)))
        m_callback(&r, m_user);
    m_callback(nullptr, m_user);
}

void search_done::add(const nvc_probe_item_s &item)
{
    if (!m_active)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results.push_back(item);
}

bool search_done::GreaterSort(const nvc_probe_item_s &a, const nvc_probe_item_s &b)
{
    const std::size_t la = strnlen(a.mac, sizeof a.mac);
    const std::size_t lb = strnlen(b.mac, sizeof b.mac);
    if (la != lb)
        return la > lb;
    return std::memcmp(a.mac, b.mac, la) > 0;
}

std::vector<SearchDevRsp> search_done::records(std::vector<nvc_probe_item_s> items)
{
    std::stable_sort(items.begin(), items.end(), GreaterSort);
    std::vector<SearchDevRsp> out;
    const nvc_probe_item_s *previous = nullptr;
    for (const nvc_probe_item_s &item : items) {
        if (previous && strncmp(previous->mac, item.mac, sizeof item.mac) == 0)
            continue;
        previous = &item;
        SearchDevRsp r;
        std::memset(&r, 0, sizeof r);
        std::memcpy(r.ip, item.ipv4Address, sizeof r.ip);
        r.ip[sizeof r.ip - 1] = 0;
        r.web_port = item.port != 0 ? static_cast<uint32_t>(item.port) : kDefaultWebPort;
        copy_field(r.device_type, item.name);
        copy_field(r.device_name, item.hardware);
        copy_field(r.mac_addr, item.mac);
        copy_field(r.manufacturer, item.manufacturer);
        r.channel_num = 1;
        out.push_back(r);
    }
    return out;
}

search::search(int32_t probeTimeout, int32_t, int32_t receiveWindow)
    : m_probe_timeout(probeTimeout), m_receive_window(receiveWindow)
{
}

search::~search()
{
    stop();
}

std::vector<std::string> search::local_addresses()
{
    std::vector<std::string> out;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    for (ifaddrs *i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto *sa = reinterpret_cast<const sockaddr_in *>(i->ifa_addr);
        if (inet_ntop(AF_INET, &sa->sin_addr, text, sizeof text))
            out.emplace_back(text);
    }
    freeifaddrs(list);
    return out;
}

void search::start(const KvNetSearchDevParam &param)
{
    auto done = std::make_shared<search_done>(param.callback, param.user);
    m_done = done;
    for (const std::string &local : local_addresses()) {
        m_threads.emplace_back([this, local, done] { run(local, done); });
        std::this_thread::sleep_for(kThreadStartGap);
    }
    // Without a probe thread the collector reports (just the end mark) here.
}

void search::run(const std::string &local, std::shared_ptr<search_done> done)
{
    NVC_Discovery_s req{};
    // A local IPv4 address (inet_ntop's text) always fits its field.
    kvtext::copy_cut(req.localAddress, local);
    req.timeoutSeconds = as_byte(m_probe_timeout);
    req.listenSeconds = as_byte(m_receive_window);
    req.callback = on_probe;
    nvc_probe(&req, done.get(), kProbeTag);
}

void search::stop()
{
    for (std::thread &t : m_threads)
        if (t.joinable())
            t.join();
    m_threads.clear();
}

} // namespace kv_onvifs
