// Requests of the flat interface that go through a connection's query-set:
// PTZ, the record and picture searches of the older forms, the record-file
// searches by month and day over the media port, and the JSON parameter
// requests; with the registry of asynchronous requests.
#include "kvnet_api_requests.h"

#include "KvNetMsg.h"
#include "media_param.h"
#include "record_search.h"
#include "session_conn.h"

#include <boost/asio/post.hpp>

#include <cstring>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <utility>

namespace kvnet {

namespace {

constexpr std::uint16_t main_ptz = 101;
constexpr std::uint32_t day_kind_detail = 1;
constexpr std::uint32_t day_kind_new_detail = 2;

struct request_registry {
    std::mutex mutex;
    std::map<std::pair<void *, std::uint32_t>, std::unique_ptr<async_request>> blocks;
    // Blocks whose start has not entered them yet, and those of them the
    // transport finished with meanwhile. Compared by address only.
    std::set<std::uint64_t> starting;
    std::set<std::uint64_t> finished_early;
    std::uint64_t next_id = 0;
};

// Never destroyed: the I/O thread may still release a block while the
// process ends, after the statics went.
request_registry &pending()
{
    static request_registry *r = new request_registry;
    return *r;
}

// Copies one delivered record into a record of the caller's size.
std::vector<std::uint8_t> normalised(const std::uint8_t *data, std::size_t device_len, std::size_t want)
{
    std::vector<std::uint8_t> r(want, 0);
    normalise_record(data, std::uint32_t(device_len), std::uint32_t(want), false, r.data());
    return r;
}

// Hands records one by one to a one-record callback, or as one array.
struct record_sink {
    void *callback = nullptr;
    void *user = nullptr;
    std::size_t want = 0;       // caller's record size; 0 keeps the device's
    bool one_by_one = true;
    bool by_end = false;        // array consumer fed with one-by-one deliveries
    std::shared_ptr<std::vector<std::uint8_t>> gathered = std::make_shared<std::vector<std::uint8_t>>();

    void operator()(const query_delivery &d) const
    {
        if (!callback)
            return;
        if (one_by_one) {
            auto cb = reinterpret_cast<KvNetRecordFileCallbackFun>(callback);
            if (d.end || !d.data || d.count == 0 || d.record_length < 4) {
                if (d.end || !d.data)
                    cb(nullptr, user);
                return;
            }
            for (std::size_t i = 0; i < d.count; ++i) {
                const auto r = normalised(d.data + i * d.record_length, d.record_length, want);
                cb(r.data(), user);
            }
            return;
        }
        auto cb = reinterpret_cast<KvNetRecordFileArrayCallbackFun>(callback);
        const std::size_t size = want ? want : d.record_length;
        if (!d.end && d.data && d.count && d.record_length >= 4 && size >= 4) {
            std::vector<std::uint8_t> rs;
            rs.reserve(size * d.count);
            for (std::size_t i = 0; i < d.count; ++i) {
                const auto r = normalised(d.data + i * d.record_length, d.record_length, size);
                rs.insert(rs.end(), r.begin(), r.end());
            }
            if (by_end)
                gathered->insert(gathered->end(), rs.begin(), rs.end());
            else
                cb(rs.data(), int(d.count), user);
            return;
        }
        // The end call, or a delivery without usable records.
        if (by_end && !gathered->empty()) {
            const std::vector<std::uint8_t> all = std::move(*gathered);
            gathered->clear();
            const std::size_t each = want ? want : sizeof(KvNetRecordFile);
            cb(all.data(), int(all.size() / each), user);
            return;
        }
        cb(nullptr, 0, user);
    }
};

} // namespace

std::uint32_t api_query(void *connection, query_request &request, std::uint16_t main, int kind, std::uint32_t value)
{
    if (!connection)
        return 0;
    return static_cast<DevConnection *>(connection)->_QuerySet(&request, main, kind, value);
}

namespace {

// Whether the transport keeps a list request open after this delivery (the
// transport's own rule: the request numbers 309, 331 and 374, and the
// replies of 429 without the end flag, keep it). An abandoned request is
// never kept: a logout or a lost link ends every request.
bool list_stays_open_after(std::uint16_t request_main, const query_delivery &d)
{
    if (d.abandoned)
        return false;
    if (request_main == 309 || request_main == 331 || request_main == 374)
        return true;
    return d.main == main_list_429;
}

// Frees a block once the transport's handler that delivered its last reply
// has returned (the handler still reads the request after the callback).
void release_later(DevConnection *conn, std::uint64_t block)
{
    boost::asio::post(conn->io().asio(), [block] {
        std::unique_ptr<async_request> gone;
        std::lock_guard<std::mutex> lock(pending().mutex);
        for (auto it = pending().blocks.begin(); it != pending().blocks.end(); ++it)
            if (it->second->id == block) {
                gone = std::move(it->second);
                pending().blocks.erase(it);
                return;
            }
        // Not entered yet: its start drops it. Otherwise a stop freed it.
        if (pending().starting.count(block))
            pending().finished_early.insert(block);
    });
}

} // namespace

std::uint32_t api_async_start(void *connection, std::unique_ptr<async_request> req, std::uint16_t main, int kind)
{
    if (!connection || !req)
        return 0;
    auto *conn = static_cast<DevConnection *>(connection);
    req->request.record = req->record.data();
    req->request.record_size = req->record.size();
    async_request *raw = req.get();
    query_callback user_callback = std::move(req->request.callback);
    req->request.callback = [conn, raw, main, user_callback](const query_delivery &d) {
        if (user_callback)
            user_callback(d);
        if (!raw->release_posted && !list_stays_open_after(main, d)) {
            raw->release_posted = true;
            release_later(conn, raw->id);
        }
    };
    {
        std::lock_guard<std::mutex> lock(pending().mutex);
        raw->id = ++pending().next_id;
        pending().starting.insert(raw->id);
    }
    // The block's address does not change when it moves into the registry,
    // so a reply arriving before that finds it alive.
    const std::uint32_t seq = api_query(connection, raw->request, main, kind, 0);
    std::unique_ptr<async_request> done;
    std::lock_guard<std::mutex> lock(pending().mutex);
    pending().starting.erase(raw->id);
    const bool finished = pending().finished_early.erase(raw->id) != 0;
    if (seq == 0 || finished)
        done = std::move(req); // not kept by the transport, or already done with
    else
        pending().blocks[{connection, seq}] = std::move(req);
    return seq;
}

void api_async_stop(void *connection, std::uint32_t request)
{
    if (!connection || request == 0)
        return;
    auto *conn = static_cast<DevConnection *>(connection);
    if (!conn->logged_in())
        return; // the transport abandons its requests when the login ends; that releases the block
    std::unique_ptr<async_request> block;
    // On the I/O thread: once the transport dropped the request no handler
    // reads the block any more, so it can go.
    conn->io().sync_call([&] {
        if (!conn->logged_in())
            return;
        if (auto s = conn->session())
            s->_RemoteTestStop(request, nullptr);
        std::lock_guard<std::mutex> lock(pending().mutex);
        auto it = pending().blocks.find({connection, request});
        if (it != pending().blocks.end()) {
            block = std::move(it->second);
            pending().blocks.erase(it);
        }
    });
}

std::size_t api_async_pending()
{
    std::lock_guard<std::mutex> lock(pending().mutex);
    return pending().blocks.size();
}

query_callback record_search_callback(const KvNetQueryRecordParam &p)
{
    const KvNetQueryRecordParam copy = p;
    return [copy](const query_delivery &d) {
        if (d.busy) {
            if (copy.status_callback)
                copy.status_callback(d.data, copy.user);
            return;
        }
        if (!copy.callback)
            return;
        switch (copy.result_layout) {
        case 1:
        case 4: {
            record_sink s;
            s.callback = copy.callback;
            s.user = copy.user;
            s.want = copy.result_layout == 1 ? sizeof(KvNetRecordFile) : sizeof(KvNetRecordFileEx);
            s(d);
            return;
        }
        case 2: {
            auto cb = reinterpret_cast<KvNetMonthDayCallbackFun>(copy.callback);
            if (d.end || !d.data) {
                cb(nullptr, copy.user);
                return;
            }
            for (std::size_t i = 0; d.record_length >= 4 && i < d.count; ++i) {
                KvNetRecordMonthDay r{};
                normalise_record(d.data + i * d.record_length, std::uint32_t(d.record_length), sizeof r, false,
                                 reinterpret_cast<std::uint8_t *>(&r));
                cb(&r, copy.user);
            }
            return;
        }
        case 5:
        case 6:
        case 7:
        case 10: {
            record_sink s;
            s.callback = copy.callback;
            s.user = copy.user;
            s.one_by_one = false;
            s.want = copy.result_layout == 10 ? sizeof(KvNetRecordFileArr) : 0;
            s(d);
            return;
        }
        default: {
            auto cb = reinterpret_cast<KvNetQueryRawCallbackFun>(copy.callback);
            cb(d.main, d.ack, d.end ? nullptr : d.data, d.end ? 0 : std::uint32_t(d.length), copy.user);
            return;
        }
        }
    };
}

query_callback month_callback(const KvNetQueryRecordFileByMonthParam &p, bool by_end)
{
    const KvNetQueryRecordFileByMonthParam copy = p;
    record_sink array;
    array.callback = reinterpret_cast<void *>(copy.array_callback);
    array.user = copy.user;
    array.want = sizeof(KvNetRecordMonthDay);
    array.one_by_one = false;
    array.by_end = by_end;
    return [copy, array](const query_delivery &d) {
        if (d.busy) {
            if (copy.no_permission_callback)
                copy.no_permission_callback(d.data, copy.user);
            return;
        }
        if (copy.day_callback) {
            if (d.end || !d.data) {
                copy.day_callback(nullptr, copy.user);
                return;
            }
            for (std::size_t i = 0; d.record_length >= 4 && i < d.count; ++i) {
                KvNetRecordMonthDay r{};
                normalise_record(d.data + i * d.record_length, std::uint32_t(d.record_length), sizeof r, false,
                                 reinterpret_cast<std::uint8_t *>(&r));
                copy.day_callback(&r, copy.user);
            }
            return;
        }
        array(d);
    };
}

query_callback day_callback(const KvNetQueryRecordFileByDayParam &p, bool by_end)
{
    const KvNetQueryRecordFileByDayParam copy = p;
    static const std::size_t sizes[] = {0, sizeof(KvNetRecordFile), sizeof(KvNetRecordFileEx), sizeof(KvNetRecordFile),
                                        sizeof(KvNetRecordFileEx), sizeof(KvNetRecordFileArr)};
    const int form = copy.result_form;
    record_sink sink;
    sink.callback = copy.callback;
    sink.user = copy.user;
    sink.want = (form >= 1 && form <= 5) ? sizes[form] : 0;
    sink.one_by_one = form <= 2;
    sink.by_end = by_end;
    return [copy, sink, form](const query_delivery &d) {
        if (d.busy) {
            if (copy.no_permission_callback)
                copy.no_permission_callback(d.data, copy.user);
            return;
        }
        if ((form == 2 || form == 5) && !d.end && d.data && d.count && d.record_length >= 4) {
            // The DST flag and the text pointer of these forms never come from the device.
            const std::size_t size = sizes[form];
            std::vector<std::uint8_t> rs;
            for (std::size_t i = 0; i < d.count; ++i) {
                auto r = normalised(d.data + i * d.record_length, d.record_length, size);
                clear_fields_of_form(form, r.data());
                rs.insert(rs.end(), r.begin(), r.end());
            }
            query_delivery cleared = d;
            cleared.data = rs.data();
            cleared.record_length = size;
            cleared.length = rs.size();
            sink(cleared);
            return;
        }
        sink(d);
    };
}

} // namespace kvnet

using namespace kvnet;

namespace {

std::unique_ptr<async_request> copy_record(const void *record, std::size_t size)
{
    auto r = std::make_unique<async_request>();
    const auto *p = static_cast<const std::uint8_t *>(record);
    r->record.assign(p, p + size);
    return r;
}

int sync_search(void *connection, KvNetQueryRecordParam *param, int kind, std::uint16_t main)
{
    if (!connection || !param)
        return 0;
    query_request req;
    req.record = param;
    req.record_size = sizeof *param;
    req.record_layout = param->result_layout;
    req.busy_callback = param->status_callback != nullptr;
    req.callback = record_search_callback(*param);
    return low_byte(api_query(connection, req, main, kind, 0));
}

std::uint32_t async_search(void *connection, const KvNetQueryRecordParam *param, int kind)
{
    if (!connection || !param)
        return 0;
    auto r = copy_record(param, sizeof *param);
    r->request.record_layout = param->result_layout;
    r->request.busy_callback = param->status_callback != nullptr;
    r->request.callback = record_search_callback(*param);
    return api_async_start(connection, std::move(r), main_record_query, kind);
}

// Sends a JSON request; the reply's text reaches the record's callback.
query_callback json_callback(const KvNetAsyncJsonParam &p)
{
    const KvNetJsonParamCallbackFun cb = p.callback;
    void *user = p.user;
    return [cb, user](const query_delivery &d) {
        if (!cb || d.busy)
            return;
        if (d.end || !d.data) {
            cb(nullptr, 0, user);
            return;
        }
        // The device's text is not terminated: the caller gets a terminated copy.
        const std::string text(reinterpret_cast<const char *>(d.data), d.length);
        cb(text.c_str(), int(text.size()), user);
    };
}

int json_sync(void *connection, const KvNetAsyncJsonParam *param, int kind)
{
    if (!connection || !param)
        return 0;
    query_request req;
    req.record = const_cast<KvNetAsyncJsonParam *>(param);
    req.record_size = sizeof *param;
    req.callback = json_callback(*param);
    return low_byte(api_query(connection, req, std::uint16_t(param->message), kind, 0));
}

std::uint32_t json_async(void *connection, const KvNetAsyncJsonParam *param, int kind)
{
    if (!connection || !param)
        return 0;
    auto r = copy_record(param, sizeof *param);
    r->request.callback = json_callback(*param);
    return api_async_start(connection, std::move(r), std::uint16_t(param->message), kind);
}

} // namespace

extern "C" {

int KvNetPTZControl(void *connection, int command, KvNetPtzCommandParam *param)
{
    if (!connection || !param)
        return 0;
    query_request req;
    req.record = param;
    req.record_size = sizeof *param;
    return low_byte(api_query(connection, req, main_ptz, tt_ptz_control, std::uint32_t(command)));
}

int KvNetQueryRecord(void *connection, KvNetQueryRecordParam *param)
{
    return sync_search(connection, param, tt_query_record, main_record_query);
}

int KvNetQueryRecordEx(void *connection, KvNetQueryRecordParam *param)
{
    return sync_search(connection, param, tt_query_record_ex, main_record_query);
}

int KvNetNewQueryRecordEx(void *connection, KvNetQueryRecordParam *param)
{
    return sync_search(connection, param, tt_new_query_record_ex, main_record_query_new);
}

uint32_t KvNetAsyncQueryRecord(void *connection, const KvNetQueryRecordParam *param)
{
    return async_search(connection, param, tt_async_query_record);
}

uint32_t KvNetAsyncQueryRecordEx(void *connection, const KvNetQueryRecordParam *param)
{
    return async_search(connection, param, tt_async_query_record_ex);
}

uint32_t KvNetQueryOrDelPicture(void *connection, const KvNetQueryRecordParam *param)
{
    return async_search(connection, param, tt_query_or_del_picture);
}

void KvNetAsyncQueryRecordStop(void *connection, uint32_t request) { api_async_stop(connection, request); }

void KvNetQueryOrDelPictureStop(void *connection, uint32_t request) { api_async_stop(connection, request); }

void KvNetAsyncQueryRecordFileStop(void *connection, uint32_t request) { api_async_stop(connection, request); }

int KvNetSyncQueryRecordFileByMonth(void *connection, const KvNetQueryRecordFileByMonthParam *param)
{
    if (!connection || !param)
        return 0;
    KvNetQueryRecordFileByMonthParam copy = *param;
    query_request req;
    req.record = &copy;
    req.record_size = sizeof copy;
    req.record_layout = 2;
    req.busy_callback = copy.no_permission_callback != nullptr;
    req.callback = month_callback(copy, true);
    return low_byte(api_query(connection, req, main_record_query, tt_sync_month, 0));
}

int KvNetSyncQueryRecordFileByDay(void *connection, const KvNetQueryRecordFileByDayParam *param)
{
    if (!connection || !param)
        return 0;
    std::uint16_t main = 0;
    if (std::uint32_t(param->result_form) == day_kind_detail)
        main = main_record_query;
    else if (std::uint32_t(param->result_form) == day_kind_new_detail)
        main = main_record_query_new;
    else
        return 0;
    KvNetQueryRecordFileByDayParam copy = *param;
    query_request req;
    req.record = &copy;
    req.record_size = sizeof copy;
    req.busy_callback = copy.no_permission_callback != nullptr;
    req.callback = day_callback(copy, true);
    return low_byte(api_query(connection, req, main, tt_sync_day, 0));
}

uint32_t KvNetAsyncQueryRecordFileByMonth(void *connection, const KvNetQueryRecordFileByMonthParam *param)
{
    if (!connection || !param)
        return 0;
    auto r = copy_record(param, sizeof *param);
    r->request.record_layout = param->day_callback ? 2 : 6;
    r->request.busy_callback = param->no_permission_callback != nullptr;
    r->request.callback = month_callback(*param, false);
    return api_async_start(connection, std::move(r), main_record_query, tt_async_month);
}

uint32_t KvNetAsyncQueryRecordFileByDay(void *connection, const KvNetQueryRecordFileByDayParam *param)
{
    if (!connection || !param)
        return 0;
    static const std::uint16_t mains[] = {0, main_record_query, main_record_query_new, main_record_query,
                                          main_record_query_new, main_record_query_new};
    static const std::uint32_t layouts[] = {0, 1, 4, 5, 7, 10};
    const int form = param->result_form;
    if (form < 1 || form > 5)
        return 0;
    auto r = copy_record(param, sizeof *param);
    r->request.record_layout = layouts[form];
    r->request.busy_callback = param->no_permission_callback != nullptr;
    r->request.callback = day_callback(*param, false);
    return api_async_start(connection, std::move(r), mains[form], tt_async_day);
}

int KvNetQueryParamJson(void *connection, const KvNetAsyncJsonParam *param)
{
    return json_sync(connection, param, tt_query_param_json);
}

int KvNetSetParamJson(void *connection, const KvNetAsyncJsonParam *param)
{
    return json_sync(connection, param, tt_set_param_json);
}

uint32_t KvNetAsyncStartQueryParamJson(void *connection, const KvNetAsyncJsonParam *param)
{
    return json_async(connection, param, tt_async_query_param_json);
}

uint32_t KvNetAsyncStartSetParamJson(void *connection, const KvNetAsyncJsonParam *param)
{
    return json_async(connection, param, tt_async_set_param_json);
}

void KvNetAsyncStopQueryParamJson(void *connection, int request) { api_async_stop(connection, std::uint32_t(request)); }

void KvNetAsyncStopSetParamJson(void *connection, int request) { api_async_stop(connection, std::uint32_t(request)); }

} // extern "C"
