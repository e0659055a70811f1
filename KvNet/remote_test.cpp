// Remote tests of a logged-in media-port connection: the caller's record goes
// to the connection's query-set as a list request; the answer reaches the
// record's callback with the answer's message type.
#include "DevConnection.h"
#include "KvNetLan.h"
#include "query_set.h"

#include <boost/asio/post.hpp>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace kvnet {

namespace {

constexpr std::uint16_t remote_test_pir = 723;

// A request in flight. The query-set keeps a pointer to `request` until the
// request ends, so the holder lives in a registry until then: released after
// its answer (or the abandonment of the request) or by the stop of its id.
struct remote_test_holder {
    KvNetRemoteTestParam record{};
    query_request request;
    DevConnection *connection = nullptr;
    std::uint32_t seq = 0;
};

std::mutex &registry_mutex()
{
    static std::mutex m;
    return m;
}

// Keyed by a number of its own, never reused, so that a late release cannot
// meet a newer holder at the same address.
std::map<std::uint64_t, std::unique_ptr<remote_test_holder>> &registry()
{
    static std::map<std::uint64_t, std::unique_ptr<remote_test_holder>> r;
    return r;
}

std::uint64_t next_holder_id()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

void release(std::uint64_t id)
{
    std::unique_ptr<remote_test_holder> gone;
    std::lock_guard<std::mutex> lock(registry_mutex());
    auto it = registry().find(id);
    if (it != registry().end()) {
        gone = std::move(it->second);
        registry().erase(it);
    }
}

void release(DevConnection *conn, std::uint32_t seq)
{
    std::unique_ptr<remote_test_holder> gone;
    std::lock_guard<std::mutex> lock(registry_mutex());
    for (auto it = registry().begin(); it != registry().end(); ++it)
        if (it->second->connection == conn && it->second->seq == seq) {
            gone = std::move(it->second);
            registry().erase(it);
            return;
        }
}

std::uint32_t start_remote_test(DevConnection *conn, const KvNetRemoteTestParam *param)
{
    auto holder = std::make_unique<remote_test_holder>();
    remote_test_holder *h = holder.get();
    h->record = *param;
    h->connection = conn;
    h->request.record = &h->record;
    h->request.record_size = sizeof h->record;
    const KvNetRemoteTestCallbackFun cb = param->callback;
    void *user = param->user;
    kv::io_context *io = &conn->io();
    const std::uint64_t id = next_holder_id();
    const std::uint16_t main = param->type == remote_test_pir ? main_param_query : param->type;
    query_request *req = &h->request;
    h->request.callback = [cb, user, id, io, main, req](const query_delivery &d) {
        // An answer without bytes still reaches the caller as an empty one.
        static const char empty = 0;
        if (cb) {
            const char *data = d.data && d.length ? reinterpret_cast<const char *>(d.data) : &empty;
            cb(d.main, data, std::uint32_t(d.data ? d.length : 0), user);
        }
        // A request that stays open for further answers (progress reports)
        // is released by its stop. Otherwise the query-set still reads the
        // request after this call: release it once the handler has returned.
        if (list_stays_open(*req, main, d.main))
            return;
        boost::asio::post(io->asio(), [id] { release(id); });
    };
    {
        std::lock_guard<std::mutex> lock(registry_mutex());
        registry()[id] = std::move(holder);
    }
    const std::uint32_t seq = conn->_QuerySet(&h->request, main, tt_remote_test, 0);
    if (seq == 0) {
        release(id);
        return 0;
    }
    std::lock_guard<std::mutex> lock(registry_mutex());
    // The answer may have come and released the holder already.
    auto it = registry().find(id);
    if (it != registry().end())
        it->second->seq = seq;
    return seq;
}

} // namespace

} // namespace kvnet

using namespace kvnet;

extern "C" {

int KvNetRemoteTest(void *connection, const KvNetRemoteTestParam *param)
{
    if (!connection || !param)
        return 0;
    return start_remote_test(static_cast<DevConnection *>(connection), param) != 0 ? 1 : 0;
}

uint32_t KvNetRemoteTestEx(void *connection, const KvNetRemoteTestParam *param)
{
    if (!connection || !param)
        return 0;
    return start_remote_test(static_cast<DevConnection *>(connection), param);
}

void KvNetRemoteTestStopEx(void *connection, const KvNetRemoteTestParam *param, uint32_t id)
{
    if (!connection || id == 0)
        return;
    auto *conn = static_cast<DevConnection *>(connection);
    if (!conn->logged_in())
        return;
    conn->RemoteTestStop(id, param);
    release(conn, id);
}

} // extern "C"
