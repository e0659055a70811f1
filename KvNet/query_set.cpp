#include "query_set.h"

#include "KvNetMsg.h"
#include "KvNetSessions.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace kvnet {

namespace {

// Bounded reads of the caller's record: a field beyond record_size is absent.
class record_reader {
public:
    explicit record_reader(const query_request &req)
        : p_(static_cast<const std::uint8_t *>(req.record)), size_(req.record ? req.record_size : 0)
    {
    }
    bool has(std::size_t end) const { return p_ && end <= size_; }
    std::uint16_t u16(std::size_t off) const { return has(off + 2) ? get_u16(p_ + off) : 0; }
    std::uint32_t u32(std::size_t off) const { return has(off + 4) ? get_u32(p_ + off) : 0; }
    std::uint64_t u64(std::size_t off) const { return has(off + 8) ? get_u64(p_ + off) : 0; }
    std::uint8_t u8(std::size_t off) const { return has(off + 1) ? p_[off] : 0; }
    const std::uint8_t *ptr(std::size_t off) const
    {
        if (!has(off + sizeof(void *)))
            return nullptr;
        const std::uint8_t *v = nullptr;
        std::memcpy(&v, p_ + off, sizeof v);
        return v;
    }
    const std::uint8_t *at(std::size_t off) const { return p_ + off; }

private:
    const std::uint8_t *p_;
    std::size_t size_;
};

// Minimum record sizes of the kinds' layouts (the last field read ends there).
std::size_t record_need(int kind)
{
    switch (kind) {
    case tt_ptz_control: return ptz_record_size;
    case tt_simple_cmd: return 16;
    case tt_req_control: return 40;
    case tt_remote_test: return 20;
    case tt_query_or_del_picture:
    case tt_query_record:
    case tt_async_query_record: return 4 + query_record_block;
    case tt_query_param: return 60;
    case tt_query_param_ex: return 52;
    case tt_query_temporary_param: return 20;
    case tt_query_record_ex:
    case tt_new_query_record_ex:
    case tt_async_query_record_ex: return 204;
    case tt_set_param: return 32;
    case tt_set_param_ex: return 37;
    case tt_query_param_json:
    case tt_set_param_json:
    case tt_async_query_param_json:
    case tt_async_set_param_json: return 20;
    case tt_sync_month:
    case tt_async_month: return 176;
    case tt_sync_day:
    case tt_async_day: return 160;
    default: return 0;
    }
}

std::vector<std::uint8_t> raw_copy(const std::uint8_t *data, std::uint32_t len)
{
    if (!data || len == 0)
        return {};
    return std::vector<std::uint8_t>(data, data + len);
}

void end_call(const query_request &req, std::uint16_t main, std::uint16_t sub, std::uint16_t ack)
{
    query_delivery d;
    d.main = main;
    d.sub = sub;
    d.ack = ack;
    d.end = true;
    req.callback(d);
}

void one_by_one(const query_request &req, std::uint16_t main, std::uint16_t sub, std::uint16_t ack,
                const std::uint8_t *payload, std::size_t len, std::size_t rec)
{
    for (std::size_t off = 0; off + rec <= len; off += rec) {
        query_delivery d;
        d.main = main;
        d.sub = sub;
        d.ack = ack;
        d.data = payload + off;
        d.length = rec;
        d.record_length = rec;
        d.count = 1;
        req.callback(d);
    }
    end_call(req, main, sub, ack);
}

void as_array(const query_request &req, std::uint16_t main, std::uint16_t sub, std::uint16_t ack,
              const std::uint8_t *payload, std::size_t len, std::size_t rec)
{
    if (rec == 0 || len < rec) {
        end_call(req, main, sub, ack);
        return;
    }
    query_delivery d;
    d.main = main;
    d.sub = sub;
    d.ack = ack;
    d.data = payload;
    d.count = len / rec;
    d.record_length = rec;
    d.length = d.count * rec;
    req.callback(d);
}

// The device's own record length is the first u32 of its first record.
void counted_array(const query_request &req, std::uint16_t main, std::uint16_t sub, std::uint16_t ack,
                   const std::uint8_t *payload, std::size_t len)
{
    const std::size_t rec = len >= 4 ? get_u32(payload) : 0;
    as_array(req, main, sub, ack, payload, len, rec < 4 ? 0 : rec);
}

void raw_delivery(const query_request &req, std::uint16_t main, std::uint16_t sub, std::uint16_t ack,
                  const std::uint8_t *payload, std::size_t len)
{
    query_delivery d;
    d.main = main;
    d.sub = sub;
    d.ack = ack;
    d.data = payload;
    d.length = len;
    d.count = len ? 1 : 0;
    req.callback(d);
}

// One record that the client built itself (not the device's bytes).
void client_record(const query_request &req, std::uint16_t main, std::uint16_t sub, std::uint16_t ack,
                   const std::uint8_t *record, std::size_t size, bool busy)
{
    query_delivery d;
    d.main = main;
    d.sub = sub;
    d.ack = ack;
    d.data = record;
    d.length = size;
    d.record_length = size;
    d.count = 1;
    d.busy = busy;
    req.callback(d);
}

// The status record of main 367 is the client's own: its length, the reply's
// ack, zeros. The device's payload (or its absence) plays no part in it.
void status_367_delivery(const query_request &req, std::uint16_t main, std::uint16_t sub, std::uint16_t ack)
{
    std::uint8_t record[status_367_record_size] = {};
    put_u32(record, std::uint32_t(status_367_record_size));
    put_u32(record + 4, ack);
    client_record(req, main, sub, ack, record, sizeof record, false);
}

// The new record form ends in the client's own text pointer (u64 at 76): the
// device's bytes there never reach a caller as a pointer, so it goes out 0.
void ext_detail_array(const query_request &req, std::uint16_t main, std::uint16_t sub, std::uint16_t ack,
                      const std::uint8_t *payload, std::size_t len)
{
    const std::size_t count = len / ext_detail_record_size;
    std::vector<std::uint8_t> records(payload, payload + count * ext_detail_record_size);
    for (std::size_t i = 0; i < count; ++i)
        put_u64(records.data() + i * ext_detail_record_size + ext_detail_pointer_offset, 0);
    as_array(req, main, sub, ack, records.data(), records.size(), ext_detail_record_size);
}

// Remote test reply: u32 offset, u32 chunk bytes, then [u32 step, u32 length,
// bytes] chunks; the chunk bytes are concatenated. A chunk that runs past the
// announced or received bytes makes the whole reply unreadable.
bool join_remote_test(const std::uint8_t *p, std::size_t len, std::vector<std::uint8_t> &out)
{
    if (len < 8)
        return false;
    const std::size_t total = get_u32(p + 4);
    if (total > len - 8)
        return false;
    const std::uint8_t *c = p + 8;
    std::size_t left = total;
    while (left > 0) {
        if (left < 8)
            return false;
        const std::size_t n = get_u32(c + 4);
        if (n > left - 8)
            return false;
        out.insert(out.end(), c + 8, c + 8 + n);
        c += 8 + n;
        left -= 8 + n;
    }
    return true;
}

std::uint32_t sync_record_layout(int kind, const query_request &req, std::uint16_t request_sub)
{
    if (request_sub == sub_record_outline)
        return 2;
    if (kind == tt_new_query_record_ex)
        return 4;
    if (kind == tt_sync_day) // the search kind: 2 asks for the 76-byte records
        return record_reader(req).u32(offsetof(KvNetQueryRecordFileByDayParam, result_form)) == 2 ? 4 : 1;
    return 1;
}

} // namespace

bool is_list_kind(int kind)
{
    switch (kind) {
    case tt_remote_test:
    case tt_query_or_del_picture:
    case tt_async_query_record:
    case tt_async_query_record_ex:
    case tt_async_query_param_json:
    case tt_async_set_param_json:
    case tt_async_month:
    case tt_async_day: return true;
    default: return false;
    }
}

bool is_known_kind(int kind) { return kind >= tt_ptz_control && kind <= tt_async_day; }

std::uint32_t query_timeout_ms(int kind, const query_request &req)
{
    const record_reader r(req);
    auto or_default = [](std::uint32_t v) { return v ? v : query_default_timeout_ms; };
    switch (kind) {
    case tt_req_control: return or_default(r.u32(36));
    case tt_query_param: return or_default(r.u32(56));
    case tt_query_param_ex: return or_default(r.u32(48));
    case tt_query_temporary_param:
    case tt_query_param_json: return query_long_timeout_ms;
    case tt_set_param: return or_default(r.u32(28));
    default: return query_default_timeout_ms;
    }
}

std::vector<std::uint8_t> build_month_query(const std::uint8_t *rec, std::size_t size)
{
    std::vector<std::uint8_t> p(query_record_block, 0);
    if (size < 176)
        return {};
    put_u32(p.data(), get_u32(rec));
    bool any = false;
    for (std::size_t off = 4; off <= 28; off += 4)
        any = any || get_u32(rec + off) != 0;
    if (any)
        std::memcpy(p.data() + 24, rec + 4, 28);
    std::memcpy(p.data() + 4, rec + 116, 16);
    put_u32(p.data() + 20, get_u32(rec + 32));
    p[56] = rec[36];
    p[57] = rec[43];
    put_u32(p.data() + 60, get_u32(rec + 168));
    std::memcpy(p.data() + 64, rec + 44, 64);
    put_u64(p.data() + 128, get_u64(rec + 108));
    return p;
}

std::vector<std::uint8_t> build_day_query(const std::uint8_t *rec, std::size_t size)
{
    std::vector<std::uint8_t> p(query_record_block, 0);
    if (size < 160)
        return {};
    put_u32(p.data(), get_u32(rec));
    std::memcpy(p.data() + 4, rec + 88, 16);
    put_u32(p.data() + 20, get_u32(rec + 4));
    p[56] = rec[8];
    p[57] = rec[15];
    put_u16(p.data() + 58, get_u16(rec + 140));
    put_u32(p.data() + 60, get_u32(rec + 136));
    std::memcpy(p.data() + 64, rec + 16, 64);
    put_u64(p.data() + 128, get_u64(rec + 80));
    std::memcpy(p.data() + 136, rec + 144, 16);
    return p;
}

bool build_query_message(int kind, std::uint16_t main, std::uint32_t value, const query_request &req,
                         query_message &out)
{
    const record_reader r(req);
    if (!is_known_kind(kind) || !r.has(record_need(kind)))
        return false;
    out.main = main;
    out.payload.clear();
    switch (kind) {
    case tt_ptz_control:
        out.sub = std::uint16_t(value);
        out.payload.assign(r.at(0), r.at(0) + ptz_record_size);
        return true;
    case tt_simple_cmd:
        out.sub = r.u16(4);
        // A command without data (the login's start-up commands) goes out
        // with an empty payload; a given buffer must be a valid record.
        out.payload = length_prefixed(r.ptr(8));
        return r.ptr(8) == nullptr || !out.payload.empty();
    case tt_req_control:
    case tt_query_temporary_param:
        if (kind == tt_query_temporary_param)
            out.main = std::uint16_t(r.u32(0));
        out.sub = r.u16(4);
        out.payload = raw_copy(r.ptr(8), r.u32(16));
        return true;
    case tt_remote_test:
        if (r.u16(0) == sub_remote_test) {
            out.sub = sub_remote_test;
            out.payload = length_prefixed(r.ptr(8));
            return !out.payload.empty();
        }
        out.sub = 0;
        out.payload = raw_copy(r.ptr(8), r.u32(16));
        return true;
    case tt_query_or_del_picture:
    case tt_query_record:
    case tt_async_query_record:
    case tt_query_record_ex:
    case tt_new_query_record_ex:
    case tt_async_query_record_ex:
        out.sub = r.u16(0);
        out.payload.assign(r.at(4), r.at(4) + query_record_block);
        if (kind == tt_query_record_ex || kind == tt_new_query_record_ex || kind == tt_async_query_record_ex) {
            put_u64(out.payload.data() + 56, r.u64(184));
            put_u32(out.payload.data() + 60, r.u32(200));
        }
        return true;
    case tt_query_param:
    case tt_query_param_ex:
        out.sub = r.u16(0);
        // Pages that ask for a whole block give no channel selection.
        out.payload = length_prefixed(r.ptr(8));
        return r.ptr(8) == nullptr || !out.payload.empty();
    case tt_set_param:
        out.sub = r.u16(0);
        out.payload = MakeReqData(r.ptr(8), r.ptr(16), r.u32(24));
        return !out.payload.empty();
    case tt_set_param_ex:
        out.main = std::uint16_t(r.u32(0));
        out.sub = r.u16(4);
        if (r.u8(36))
            out.payload = MakeReqData(r.ptr(8), r.ptr(24), r.u32(32));
        else
            out.payload = raw_copy(r.ptr(8), r.u32(16));
        return r.u8(36) == 0 || !out.payload.empty();
    case tt_query_param_json:
    case tt_set_param_json:
    case tt_async_query_param_json:
    case tt_async_set_param_json:
        out.sub = 0;
        out.payload = raw_copy(r.ptr(8), r.u32(16));
        return true;
    case tt_sync_month:
    case tt_async_month:
        out.sub = sub_record_outline;
        out.payload = build_month_query(r.at(0), req.record_size);
        return true;
    case tt_sync_day:
    case tt_async_day:
        out.sub = r.u16(140) != 0 ? sub_record_day_ext : sub_record_detail;
        out.payload = build_day_query(r.at(0), req.record_size);
        return true;
    default: return false;
    }
}

void deliver_records(const query_request &req, std::uint32_t layout, std::uint16_t request_main,
                     std::uint16_t request_sub, std::uint16_t main, std::uint16_t sub, std::uint16_t ack,
                     const std::uint8_t *payload, std::size_t len)
{
    if (!req.callback)
        return;
    if (ack == ack_busy && req.busy_callback) {
        std::uint8_t busy[busy_record_size] = {};
        busy[0] = 1;
        client_record(req, main, sub, ack, busy, sizeof busy, true);
    }
    if (request_sub == sub_record_status) {
        raw_delivery(req, main, sub, ack, payload, len);
        return;
    }
    if (request_main == main_status_367) {
        status_367_delivery(req, main, sub, ack);
        return;
    }
    if (len == 0) {
        end_call(req, main, sub, ack);
        return;
    }
    if (request_sub == sub_record_outline) {
        if (layout == 6)
            counted_array(req, main, sub, ack, payload, len);
        else if (layout == 2)
            one_by_one(req, main, sub, ack, payload, len, outline_record_size);
        else
            raw_delivery(req, main, sub, ack, payload, len);
        return;
    }
    if (request_sub == sub_record_detail || request_sub == sub_record_detail_alt || request_sub == sub_record_day_ext) {
        switch (layout) {
        case 1: one_by_one(req, main, sub, ack, payload, len, detail_record_size); return;
        case 4: one_by_one(req, main, sub, ack, payload, len, new_detail_record_size); return;
        case 5:
        case 7: counted_array(req, main, sub, ack, payload, len); return;
        case 10: ext_detail_array(req, main, sub, ack, payload, len); return;
        default: raw_delivery(req, main, sub, ack, payload, len); return;
        }
    }
    if (request_main == main_list_429) {
        query_delivery d;
        d.main = main_list_429;
        d.sub = sub;
        d.ack = ack;
        d.data = payload;
        d.length = len;
        d.count = 1;
        d.ok = layout != 9 || ack == 0;
        req.callback(d);
        return;
    }
    if (sub == sub_remote_test) {
        std::vector<std::uint8_t> joined;
        if (join_remote_test(payload, len, joined))
            raw_delivery(req, sub_remote_test, sub, ack, joined.data(), joined.size());
        else
            end_call(req, sub_remote_test, sub, ack);
        return;
    }
    raw_delivery(req, main, sub, ack, payload, len);
}

bool list_stays_open(const query_request &req, std::uint16_t request_main, std::uint16_t reply_main)
{
    if (request_main == 309 || request_main == 331 || request_main == 374)
        return true;
    return reply_main == main_list_429 && !req.end_flag;
}

std::uint32_t handle_single_reply(int kind, query_request &req, std::uint16_t main, std::uint16_t sub,
                                  std::uint16_t ack, const std::uint8_t *payload, std::size_t len,
                                  std::uint16_t request_sub)
{
    if (ack != 0)
        return ack == ack_busy ? 2 : 0;
    record_reader r(req);
    switch (kind) {
    case tt_ptz_control:
        if (sub == ptz_reply_sub && r.has(4 + ptz_reply_copy))
            std::memcpy(static_cast<std::uint8_t *>(req.record) + 4, payload, std::min(len, ptz_reply_copy));
        return 1;
    case tt_req_control: {
        const std::size_t n = req.reply_buffer ? std::min<std::size_t>(len, req.reply_capacity) : 0;
        if (n)
            std::memcpy(req.reply_buffer, payload, n);
        req.reply_length = std::uint32_t(n);
        return 1;
    }
    case tt_query_param:
    case tt_query_param_ex:
        return ParseRspData(payload, len, req.destination, req.record_len, req.on_record, req.list_record_len,
                            req.on_list, req.user, req.param_no) == 1
                   ? 1
                   : 0;
    case tt_query_temporary_param:
        if (r.u16(4) != 0) {
            const std::size_t n = std::min<std::size_t>(len, req.record_len);
            if (req.destination)
                std::memcpy(req.destination, payload, n);
            else if (req.on_record)
                req.on_record(payload, std::uint32_t(n), req.user);
            return 1;
        }
        return ParseRspDataEx(payload, len, req.destination, req.record_len, req.on_record, req.list_record_len,
                              req.on_list, req.user) == 1
                   ? 1
                   : 0;
    case tt_query_record:
    case tt_query_record_ex:
    case tt_new_query_record_ex:
    case tt_sync_month:
    case tt_sync_day:
        deliver_records(req, sync_record_layout(kind, req, request_sub), main, request_sub, main, sub, ack, payload,
                        len);
        return 1;
    case tt_query_param_json:
        if (req.callback)
            raw_delivery(req, main, sub, ack, payload, len);
        return 1;
    default: return 1;
    }
}

reply_route route_of_reply(std::uint16_t main, std::uint16_t sub)
{
    switch (main) {
    case main_record_query:
    case main_record_query_new:
    case main_list_429: return reply_route::single_then_list;
    case main_param_query: return sub == sub_remote_test ? reply_route::single_then_list : reply_route::single;
    case 301: case 302: case 303: case 309: case 321: case 323: case 327: case 331: case 333: case 336:
    case 337: case 338: case 339: case 365: case 366: case 367: case 369: case 374: case 403: case 412:
    case 413: case 419: case 420: case 421: case 422: case 425: case 426: case 427: case 436: case 438:
    case 626: case 710: return reply_route::list;
    default: return reply_route::single;
    }
}

} // namespace kvnet
