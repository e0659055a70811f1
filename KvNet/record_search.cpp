#include "record_search.h"

#include "kv_http_client.h"
#include "kv_json.h"
#include "media_param.h"
#include "session_conn.h"

#include <json/json.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace kvnet {

namespace {

constexpr int http_bad_request = 400;
constexpr int search_http_ok = 200;
constexpr std::uint32_t kv_route_type = 24;
constexpr int channel_count = 256;
constexpr int mask_words = 8;
constexpr int smart_region_values = 18;
constexpr std::size_t new_record_type_len = 8;
constexpr int record_type_ex_count = 4;
constexpr int all_bits = -1;

const char *stream_text(std::uint8_t stream)
{
    return stream == 0 ? "Mainstream" : stream == 1 ? "Substream" : nullptr;
}

std::string date_text(const KvNetRecordTime &t)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02d/%02d/%04d", t.month, t.day, t.year);
    return b;
}

std::string clock_text(const KvNetRecordTime &t)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return b;
}

bool parse_date_time(const Json::Value &date, const Json::Value &time, KvNetRecordTime &out)
{
    if (!date.isString() || !time.isString())
        return false;
    int mo = 0, d = 0, y = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    if (std::sscanf(date.asCString(), "%d/%d/%d%c", &mo, &d, &y, &tail) != 3 ||
        std::sscanf(time.asCString(), "%d:%d:%d%c", &h, &mi, &s, &tail) != 3)
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || y < 0 || y > 0xFFFF || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 60)
        return false;
    out = KvNetRecordTime{};
    out.year = static_cast<std::uint16_t>(y);
    out.month = static_cast<std::uint8_t>(mo);
    out.day = static_cast<std::uint8_t>(d);
    out.hour = static_cast<std::uint8_t>(h);
    out.minute = static_cast<std::uint8_t>(mi);
    out.second = static_cast<std::uint8_t>(s);
    return true;
}

Json::Value parsed_or_null(const char *text)
{
    Json::Value v;
    if (text && parse_json(text, v))
        return v;
    return Json::Value();
}

search_outcome refusal(int status, const Json::Value &v, bool parsed)
{
    if (status == http_bad_request && parsed && v.isObject() && v["error_code"].isString() &&
        v["error_code"].asString() == "no_permission")
        return search_outcome::no_permission;
    return search_outcome::end;
}

} // namespace

bool build_month_body(const KvNetQueryRecordFileByMonthParam &q, const std::vector<std::string> &ids, std::string &body)
{
    bool all = true;
    for (int i = 0; i < mask_words; ++i)
        all = all && q.channel_mask[i] == std::uint32_t(all_bits);
    std::string list;
    if (!all) {
        for (int ch = 0; ch < channel_count; ++ch) {
            if (!(q.channel_mask[ch / 32] & (1u << (ch % 32))))
                continue;
            if (std::size_t(ch) >= ids.size() || ids[std::size_t(ch)].empty())
                return false;
            if (!list.empty())
                list += ',';
            // The identifier goes into the JSON text as a quoted, escaped string.
            list += Json::valueToQuotedString(ids[std::size_t(ch)].c_str());
        }
    }
    const char *stream = stream_text(q.stream);
    if (!stream)
        return false;
    char head[256];
    std::snprintf(head, sizeof head, "\",\"stream_type\":\"%s\",\"search_type\":\"Record\"}}", stream);
    char date[64];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", q.start.month, q.start.day, q.start.year);
    body = "{\"version\":\"1.0\",\"data\":{\"channel\":[" + list + "],\"start_date\":\"" + date + head;
    return true;
}

bool build_day_body(const KvNetQueryRecordFileByDayParam &q, const std::vector<std::string> &ids, std::string &body)
{
    if (q.channel >= std::uint32_t(channel_count) || q.channel >= ids.size() || ids[q.channel].empty())
        return false;
    const char *stream = stream_text(q.stream);
    if (!stream)
        return false;
    Json::Value data;
    Json::Value ch(Json::arrayValue);
    ch.append(ids[q.channel]);
    data["channel"] = ch;
    data["start_date"] = date_text(q.start);
    data["end_date"] = date_text(q.end);
    data["start_time"] = clock_text(q.start);
    data["end_time"] = clock_text(q.end);
    data["record_type"] = Json::UInt(q.record_type);
    data["stream_mode"] = stream;
    int last = -1;
    for (int i = 0; i < record_type_ex_count; ++i)
        if (q.record_type_ex[i] != 0)
            last = i;
    if (last >= 0) {
        Json::Value ex(Json::arrayValue);
        for (int i = 0; i <= last; ++i)
            ex.append(Json::UInt(q.record_type_ex[i]));
        data["record_type_ex"] = ex;
    }
    if (q.smart_search) {
        Json::Value region(Json::arrayValue);
        for (int i = 0; i < smart_region_values; ++i)
            region.append(Json::UInt(q.smart_region[i]));
        data["smart_region"] = region;
    }
    const Json::Value arr = parsed_or_null(q.record_type_arr);
    if (!arr.isNull())
        data["record_type_arr"] = arr;
    const Json::Value pos = parsed_or_null(q.pos_search_detail);
    if (!pos.isNull())
        data["pos_search_detail"] = pos;
    Json::Value root;
    root["version"] = "1.0";
    root["data"] = data;
    body = Json::writeString(Json::StreamWriterBuilder(), root);
    return true;
}

search_outcome parse_month_reply(int status, const std::string &body, std::uint16_t year, std::uint8_t month,
                                 std::vector<KvNetRecordMonthDay> &days)
{
    days.clear();
    Json::Value v;
    const bool parsed = parse_json(body, v);
    if (!parsed)
        return search_outcome::end;
    if (status == http_bad_request)
        return refusal(status, v, parsed) == search_outcome::no_permission ? search_outcome::no_permission
                                                                           : search_outcome::refused;
    if (status != search_http_ok || !v.isObject() || !v["data"].isObject())
        return search_outcome::end;
    const Json::Value &has = v["data"]["is_has_rec"];
    const Json::Value &types = v["data"]["record_type"];
    if (!has.isArray() || !types.isArray() || has.size() != types.size() || has.empty())
        return search_outcome::end;
    for (Json::ArrayIndex i = 0; i < has.size(); ++i) {
        if (!has[i].isNumeric() || !types[i].isNumeric())
            return search_outcome::end;
        if (has[i].asDouble() == 0)
            continue;
        KvNetRecordMonthDay d{};
        d.size = sizeof d;
        d.year = year;
        d.month = month;
        d.day = static_cast<std::uint8_t>(i + 1);
        // The low byte of an integer of either range (asLargestInt throws above it).
        const Json::Value &t = types[i];
        d.record_type = static_cast<std::uint8_t>(t.isUInt64() ? t.asUInt64() & 0xFF : t.isInt64() ? t.asInt64() & 0xFF : 0);
        days.push_back(d);
    }
    return search_outcome::records;
}

search_outcome parse_day_reply(int status, const std::string &body, int form, std::vector<std::uint8_t> &records,
                               std::size_t &record_size, std::vector<std::string> &texts)
{
    records.clear();
    texts.clear();
    record_size = form == 1 || form == 3 ? sizeof(KvNetRecordFile) : form == 5 ? sizeof(KvNetRecordFileArr)
                                                                               : sizeof(KvNetRecordFileEx);
    Json::Value v;
    const bool parsed = parse_json(body, v);
    if (!parsed)
        return search_outcome::end;
    if (status == http_bad_request)
        return refusal(status, v, parsed) == search_outcome::no_permission ? search_outcome::no_permission
                                                                           : search_outcome::refused;
    if (status != search_http_ok || !v.isObject() || !v["data"].isObject() || !v["data"]["record"].isArray())
        return search_outcome::end;
    const Json::Value &outer = v["data"]["record"];
    const Json::Value *list = nullptr;
    for (const Json::Value &inner : outer)
        if (inner.isArray() && !inner.empty()) {
            list = &inner;
            break;
        }
    if (!list)
        return search_outcome::end;
    for (const Json::Value &r : *list) {
        if (!r.isObject())
            return search_outcome::end;
        KvNetRecordFileEx ex{};
        if (!parse_date_time(r["start_date"], r["start_time"], ex.start) ||
            !parse_date_time(r["end_date"], r["end_time"], ex.end))
            return search_outcome::end;
        ex.record_type = static_cast<std::uint32_t>(juint(r, "record_type"));
        ex.file_size = static_cast<std::uint32_t>(juint(r, "size"));
        ex.record_id = static_cast<std::uint32_t>(juint(r, "record_id"));
        ex.disk_event_id = static_cast<std::uint32_t>(juint(r, "disk_event_id"));
        const Json::Value &rex = r["record_type_ex"];
        if (rex.isArray())
            for (Json::ArrayIndex i = 0; i < rex.size() && i < Json::ArrayIndex(record_type_ex_count); ++i)
                ex.record_type_ex[i] = rex[i].isInt() ? rex[i].asInt() : 0;
        if (r.isMember("lock"))
            ex.lock = jbool(r, "lock") ? 1 : 0;
        if (r["new_record_type"].isString()) {
            const std::string t = r["new_record_type"].asString();
            std::memcpy(ex.new_record_type, t.data(), std::min(t.size(), new_record_type_len));
        }
        if (form == 4 && r.isMember("dst_flag"))
            ex.dst_flag = jbool(r, "dst_flag") ? 1 : 0;
        std::vector<std::uint8_t> bytes(record_size, 0);
        if (form == 1 || form == 3) {
            KvNetRecordFile f{};
            f.size = sizeof f;
            f.start = ex.start;
            f.end = ex.end;
            f.record_type = ex.record_type;
            f.file_size = ex.file_size;
            std::memcpy(f.record_type_ex, ex.record_type_ex, sizeof f.record_type_ex);
            std::memcpy(f.new_record_type, ex.new_record_type, sizeof f.new_record_type);
            f.lock = ex.lock;
            std::memcpy(bytes.data(), &f, sizeof f);
        } else if (form == 5) {
            ex.size = sizeof(KvNetRecordFileArr);
            std::memcpy(bytes.data(), &ex, sizeof ex);
            const Json::Value &arr = r["record_type_arr"];
            if (arr.isArray()) {
                Json::Value o;
                o["record_type_arr"] = arr;
                Json::StreamWriterBuilder wb;
                wb["indentation"] = "";
                texts.push_back(Json::writeString(wb, o));
            } else {
                texts.emplace_back();
            }
        } else {
            ex.size = sizeof ex;
            std::memcpy(bytes.data(), &ex, sizeof ex);
        }
        records.insert(records.end(), bytes.begin(), bytes.end());
    }
    return search_outcome::records;
}

void clear_fields_of_form(int form, std::uint8_t *record)
{
    if (form == 2 || form == 5)
        record[offsetof(KvNetRecordFileEx, dst_flag)] = 0;
    if (form == 5)
        std::memset(record + offsetof(KvNetRecordFileArr, record_type_arr), 0, sizeof(void *));
}

// ---------------------------------------------------------------------------

KvRecordSearchV1Handle::KvRecordSearchV1Handle(DevConnection *connection) : connection_(connection)
{
    media_ = connection->IsMediaConnection();
    client_ = kv::http_client::create("KvRecordSearchV1Handle", true);
}

KvRecordSearchV1Handle::~KvRecordSearchV1Handle()
{
    if (task_thread_.joinable())
        task_thread_.join();
}

void KvRecordSearchV1Handle::run_task(std::function<void()> task)
{
    try {
        task_thread_ = std::thread(task);
    } catch (...) {
        // No thread: the stop call runs the search instead.
        deferred_task_ = std::move(task);
    }
}

bool KvRecordSearchV1Handle::StartMonth(const KvNetQueryRecordFileByMonthParam &q)
{
    record_copy_.assign(reinterpret_cast<const std::uint8_t *>(&q),
                        reinterpret_cast<const std::uint8_t *>(&q) + sizeof q);
    if (media_) {
        const KvNetQueryRecordFileByMonthParam copy = q;
        request_.record = record_copy_.data();
        request_.record_size = record_copy_.size();
        request_.record_layout = copy.day_callback ? 2 : 6;
        request_.busy_callback = copy.no_permission_callback != nullptr;
        request_.callback = [copy](const query_delivery &d) {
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
                if (d.record_length < 4)
                    return;
                KvNetRecordMonthDay r{};
                normalise_record(d.data, std::uint32_t(d.record_length), sizeof r, false,
                                 reinterpret_cast<std::uint8_t *>(&r));
                copy.day_callback(&r, copy.user);
                return;
            }
            if (!copy.array_callback)
                return;
            if (d.end || !d.data || d.count == 0 || d.record_length < 4) {
                copy.array_callback(nullptr, 0, copy.user);
                return;
            }
            std::vector<KvNetRecordMonthDay> rs(d.count);
            for (std::size_t i = 0; i < d.count; ++i)
                normalise_record(d.data + i * d.record_length, std::uint32_t(d.record_length), sizeof rs[i], false,
                                 reinterpret_cast<std::uint8_t *>(&rs[i]));
            copy.array_callback(rs.data(), int(rs.size()), copy.user);
        };
        query_id_ = connection_->_QuerySet(&request_, main_record_query, tt_async_month, 0);
        // A query the media link could not take (logged out meanwhile) gets no
        // reply: the caller still gets its end call, from the search's own thread.
        if (query_id_ == 0)
            run_task([this, copy] { month_end(copy); });
        return true;
    }
    const KvNetQueryRecordFileByMonthParam copy = q;
    run_task([this, copy] { search_month(copy); });
    return true;
}

bool KvRecordSearchV1Handle::StartDay(const KvNetQueryRecordFileByDayParam &q)
{
    record_copy_.assign(reinterpret_cast<const std::uint8_t *>(&q),
                        reinterpret_cast<const std::uint8_t *>(&q) + sizeof q);
    const KvNetQueryRecordFileByDayParam copy = q;
    if (media_) {
        if (q.result_form < 1 || q.result_form > 5)
            return true;
        static const std::uint32_t layouts[] = {0, 1, 4, 5, 7, 10};
        static const std::size_t sizes[] = {0, sizeof(KvNetRecordFile), sizeof(KvNetRecordFileEx),
                                            sizeof(KvNetRecordFile), sizeof(KvNetRecordFileEx),
                                            sizeof(KvNetRecordFileArr)};
        const int form = q.result_form;
        request_.record = record_copy_.data();
        request_.record_size = record_copy_.size();
        request_.record_layout = layouts[form];
        request_.busy_callback = copy.no_permission_callback != nullptr;
        const std::size_t want = sizes[form];
        request_.callback = [copy, form, want](const query_delivery &d) {
            if (d.busy) {
                if (copy.no_permission_callback)
                    copy.no_permission_callback(d.data, copy.user);
                return;
            }
            if (!copy.callback)
                return;
            if (form <= 2) {
                auto cb = reinterpret_cast<KvNetRecordFileCallbackFun>(copy.callback);
                if (d.end || !d.data) {
                    cb(nullptr, copy.user);
                    return;
                }
                if (d.record_length < 4)
                    return;
                std::vector<std::uint8_t> r(want, 0);
                normalise_record(d.data, std::uint32_t(d.record_length), std::uint32_t(want), false, r.data());
                clear_fields_of_form(form, r.data());
                cb(r.data(), copy.user);
                return;
            }
            auto cb = reinterpret_cast<KvNetRecordFileArrayCallbackFun>(copy.callback);
            if (d.end || !d.data || d.count == 0) {
                cb(nullptr, 0, copy.user);
                return;
            }
            if (d.record_length < 4) {
                cb(nullptr, 0, copy.user);
                return;
            }
            std::vector<std::uint8_t> rs(want * d.count, 0);
            for (std::size_t i = 0; i < d.count; ++i) {
                std::uint8_t *r = rs.data() + i * want;
                normalise_record(d.data + i * d.record_length, std::uint32_t(d.record_length), std::uint32_t(want),
                                 false, r);
                clear_fields_of_form(form, r);
            }
            cb(rs.data(), int(d.count), copy.user);
        };
        const std::uint16_t main = form == 1 || form == 3 ? main_record_query : main_record_query_new;
        query_id_ = connection_->_QuerySet(&request_, main, tt_async_day, 0);
        if (query_id_ == 0)
            run_task([this, copy] { day_end(copy); });
        return true;
    }
    run_task([this, copy] { search_day(copy); });
    return true;
}

void KvRecordSearchV1Handle::Stop()
{
    if (media_) {
        // The link's pending query points at this handle's request, and the
        // handle goes when Stop returns: it leaves the link's list on the I/O
        // thread also while a logout runs, whose flag is clear before the link
        // abandons (and so calls back) what it still holds.
        if (query_id_)
            connection_->io().sync_call([this] {
                if (auto s = connection_->session())
                    s->_RemoteTestStop(query_id_, nullptr);
            });
    } else {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        client_->stop("KvRecordSearchV1Handle", false);
    }
    if (task_thread_.joinable())
        task_thread_.join();
    else if (deferred_task_) {
        auto task = std::move(deferred_task_);
        deferred_task_ = nullptr;
        task();
    }
}

bool KvRecordSearchV1Handle::HttpAPIRequest(const std::string &target, const std::string &body, std::string &reply,
                                            int &status)
{
    std::string cookie, token, ip;
    std::uint32_t port = 0;
    bool https = false;
    bool enc = false;
    std::uint32_t login_type = 0;
    connection_->GetLoginInfo(cookie, token, ip, port, https, enc, login_type);
    if (cookie.empty() || token.empty() || ip.empty())
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_)
            return false;
        request_done_ = false;
        request_ok_ = false;
        kv::login_param lp;
        lp.host = ip;
        lp.port = static_cast<int>(port);
        lp.ip = connection_->log_tag();
        lp.extra[0] = login_type == kv_route_type ? 1 : 0;
        client_->set_login_param(std::move(lp));
        client_->set_tokens(cookie, token);
        kv::client_info ci;
        ci.target = target;
        ci.body = body;
        ci.is_https = https ? 1 : 0;
        client_->async_post(std::move(ci), [this](const boost::system::error_code &result,
                                                  const boost::system::error_code &, kv::http_response &res) {
            std::lock_guard<std::mutex> l(mutex_);
            if (!result) {
                reply_status_ = static_cast<int>(res.result_int());
                if (!res.body().empty()) {
                    reply_body_ = res.body();
                    request_ok_ = true;
                }
            }
            request_done_ = true;
            cv_.notify_all();
        });
    }
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return request_done_; });
    reply = std::move(reply_body_);
    reply_body_.clear();
    status = reply_status_;
    const bool ok = request_ok_;
    lock.unlock();
    client_->stop(target.c_str(), true);
    return ok;
}

void KvRecordSearchV1Handle::month_end(const KvNetQueryRecordFileByMonthParam &q)
{
    if (q.day_callback)
        q.day_callback(nullptr, q.user);
    else if (q.array_callback)
        q.array_callback(nullptr, 0, q.user);
}

void KvRecordSearchV1Handle::day_end(const KvNetQueryRecordFileByDayParam &q)
{
    if (!q.callback)
        return;
    if (q.result_form == 1 || q.result_form == 2)
        reinterpret_cast<KvNetRecordFileCallbackFun>(q.callback)(nullptr, q.user);
    else if (q.result_form >= 3 && q.result_form <= 5)
        reinterpret_cast<KvNetRecordFileArrayCallbackFun>(q.callback)(nullptr, 0, q.user);
}

void KvRecordSearchV1Handle::search_month(const KvNetQueryRecordFileByMonthParam &q)
{
    std::string body;
    std::string reply;
    int status = 0;
    if (!build_month_body(q, connection_->ChannelNames(), body) ||
        !HttpAPIRequest("/API/Playback/SearchMonth/Get", body, reply, status))
        return month_end(q);
    std::vector<KvNetRecordMonthDay> days;
    const search_outcome o = parse_month_reply(status, reply, q.start.year, q.start.month, days);
    if (status == http_bad_request && q.no_permission_callback && o != search_outcome::end) {
        if (o == search_outcome::no_permission) {
            std::uint8_t rec[no_permission_record_size] = {};
            rec[0] = 1;
            q.no_permission_callback(rec, q.user);
        }
        return;
    }
    if (o != search_outcome::records || status != search_http_ok)
        return month_end(q);
    if (q.day_callback) {
        for (const KvNetRecordMonthDay &d : days)
            q.day_callback(&d, q.user);
        q.day_callback(nullptr, q.user);
    } else if (q.array_callback) {
        q.array_callback(days.empty() ? nullptr : days.data(), int(days.size()), q.user);
    }
}

void KvRecordSearchV1Handle::search_day(const KvNetQueryRecordFileByDayParam &q)
{
    std::string body;
    std::string reply;
    int status = 0;
    if (!build_day_body(q, connection_->ChannelNames(), body) ||
        !HttpAPIRequest("/API/Playback/SearchRecord/Search", body, reply, status))
        return day_end(q);
    std::vector<std::uint8_t> records;
    std::size_t size = 0;
    std::vector<std::string> texts;
    const search_outcome o = parse_day_reply(status, reply, q.result_form, records, size, texts);
    if (status == http_bad_request && q.no_permission_callback && o != search_outcome::end) {
        if (o == search_outcome::no_permission) {
            std::uint8_t rec[no_permission_record_size] = {};
            rec[0] = 1;
            q.no_permission_callback(rec, q.user);
        }
        return;
    }
    if (o != search_outcome::records || status != search_http_ok || records.empty() || !q.callback ||
        q.result_form < 1 || q.result_form > 5)
        return day_end(q);
    const std::size_t count = records.size() / size;
    if (q.result_form == 5)
        for (std::size_t i = 0; i < count; ++i) {
            auto *r = reinterpret_cast<KvNetRecordFileArr *>(records.data() + i * size);
            r->record_type_arr = i < texts.size() && !texts[i].empty() ? texts[i].c_str() : nullptr;
        }
    if (q.result_form <= 2) {
        auto cb = reinterpret_cast<KvNetRecordFileCallbackFun>(q.callback);
        for (std::size_t i = 0; i < count; ++i)
            cb(records.data() + i * size, q.user);
        cb(nullptr, q.user);
    } else {
        reinterpret_cast<KvNetRecordFileArrayCallbackFun>(q.callback)(records.data(), int(count), q.user);
    }
}

} // namespace kvnet

using kvnet::DevConnection;
using kvnet::KvRecordSearchV1Handle;

static_assert(sizeof(KvNetRecordMonthDay) == 12 && sizeof(KvNetRecordFile) == 56 && sizeof(KvNetRecordFileEx) == 76 &&
                  sizeof(KvNetRecordFileArr) == 84,
              "record search result layouts");
static_assert(offsetof(KvNetRecordFileEx, dst_flag) == 38 && offsetof(KvNetRecordFileEx, record_type_ex) == 48 &&
                  offsetof(KvNetRecordFileArr, record_type_arr) == 76,
              "record search result layouts");
static_assert(sizeof(KvNetQueryRecordFileByMonthParam) == kvnet::month_record_copy_size &&
                  offsetof(KvNetQueryRecordFileByMonthParam, stream) == 36 &&
                  offsetof(KvNetQueryRecordFileByMonthParam, smart_region) == 44 &&
                  offsetof(KvNetQueryRecordFileByMonthParam, start) == 116 &&
                  offsetof(KvNetQueryRecordFileByMonthParam, day_callback) == 136 &&
                  offsetof(KvNetQueryRecordFileByMonthParam, search_value) == 168,
              "month query layout");
static_assert(sizeof(KvNetQueryRecordFileByDayParam) == kvnet::day_record_copy_size &&
                  offsetof(KvNetQueryRecordFileByDayParam, start) == 88 &&
                  offsetof(KvNetQueryRecordFileByDayParam, result_form) == 104 &&
                  offsetof(KvNetQueryRecordFileByDayParam, search_value) == 136 &&
                  offsetof(KvNetQueryRecordFileByDayParam, extended_search) == 140 &&
                  offsetof(KvNetQueryRecordFileByDayParam, record_type_ex) == 144 &&
                  offsetof(KvNetQueryRecordFileByDayParam, record_type_arr) == 160,
              "day query layout");

extern "C" {

void *KvNetAsyncQueryRecordFileByMonthV1(void *connection, const KvNetQueryRecordFileByMonthParam *param)
{
    if (!connection || !param)
        return nullptr;
    auto *h = new KvRecordSearchV1Handle(static_cast<DevConnection *>(connection));
    h->StartMonth(*param);
    return h;
}

void *KvNetAsyncQueryRecordFileByDayV1(void *connection, const KvNetQueryRecordFileByDayParam *param)
{
    if (!connection || !param)
        return nullptr;
    auto *h = new KvRecordSearchV1Handle(static_cast<DevConnection *>(connection));
    h->StartDay(*param);
    return h;
}

void KvNetAsyncQueryRecordFileStopV1(void *connection, void *search)
{
    (void)connection;
    if (!search)
        return;
    auto *h = static_cast<KvRecordSearchV1Handle *>(search);
    h->Stop();
    delete h;
}

} // extern "C"
