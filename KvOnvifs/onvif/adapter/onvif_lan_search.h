#pragma once
// LAN search for ONVIF cameras: one WS-Discovery probe from each local IPv4
// address; when the last probe has ended, every camera (one per MAC text,
// greatest MAC text first) is reported as a SearchDevRsp, then a null record.
#include "KvNetLan.h"
#include "onvif/onvif_client.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv_onvifs {

// The result collector: reports when the last probe thread lets it go.
class search_done {
public:
    search_done(KvNetSearchDevCallbackFun callback, void *user) : m_callback(callback), m_user(user) {}
    ~search_done();
    void add(const nvc_probe_item_s &item);
    // Ordering of the results: longer MAC text first, then the greater text.
    static bool GreaterSort(const nvc_probe_item_s &a, const nvc_probe_item_s &b);
    // The records reported for a list of probe answers (sorted, one per MAC text).
    static std::vector<SearchDevRsp> records(std::vector<nvc_probe_item_s> items);

private:
    std::atomic<bool> m_active{true};
    KvNetSearchDevCallbackFun m_callback;
    void *m_user;
    std::mutex m_mutex;
    std::vector<nvc_probe_item_s> m_results;
};

class search {
public:
    search(int32_t probeTimeout, int32_t unused, int32_t receiveWindow);
    ~search();
    void start(const KvNetSearchDevParam &param);
    // Waits for every probe thread (the results are reported before it returns).
    void stop();
    // The dotted IPv4 addresses of the local interfaces.
    static std::vector<std::string> local_addresses();

private:
    void run(const std::string &local, std::shared_ptr<search_done> done);

    int32_t m_probe_timeout;
    int32_t m_receive_window;
    std::list<std::thread> m_threads;
    std::weak_ptr<search_done> m_done;
};

} // namespace kv_onvifs
