#include "media_param.h"

#include "KvNetMsg.h"
#include "kv_net_log.h"

#include <cstring>

namespace kvnet {

namespace {
constexpr std::uint32_t empty_record_len = 4;
constexpr std::size_t max_request_bytes = max_message_bytes;
} // namespace

std::vector<std::uint8_t> length_prefixed(const void *record)
{
    if (!record)
        return {};
    const auto *p = static_cast<const std::uint8_t *>(record);
    const std::uint32_t n = get_u32(p);
    if (n < 4 || n > max_request_bytes)
        return {};
    std::vector<std::uint8_t> out(4 + std::size_t(n));
    put_u32(out.data(), n);
    std::memcpy(out.data() + 4, p, n);
    return out;
}

std::vector<std::uint8_t> MakeReqData(const void *record, const void *elements, std::uint32_t count)
{
    std::vector<std::uint8_t> out(4, 0);
    std::uint8_t four[4];
    put_u32(four, empty_record_len);
    if (record) {
        const auto *r = static_cast<const std::uint8_t *>(record);
        const std::uint32_t n = get_u32(r);
        if (n < 4 || n > max_request_bytes)
            return {};
        out.insert(out.end(), r, r + n);
    } else {
        out.insert(out.end(), four, four + 4);
    }
    const std::size_t list_len_at = out.size();
    out.resize(out.size() + 4, 0);
    const auto *e = static_cast<const std::uint8_t *>(elements);
    for (std::uint32_t i = 0; e && i < count; ++i) {
        const std::uint32_t n = get_u32(e);
        if (n < 4 || out.size() + 4 + n > max_request_bytes)
            return {};
        std::uint8_t len[4];
        put_u32(len, n);
        out.insert(out.end(), len, len + 4);
        out.insert(out.end(), e, e + n);
        e += n;
    }
    put_u32(out.data() + list_len_at, static_cast<std::uint32_t>(out.size() - list_len_at - 4));
    put_u32(out.data(), static_cast<std::uint32_t>(out.size() - 4));
    return out;
}

void normalise_record(const std::uint8_t *record, std::uint32_t device_len, std::uint32_t caller_len,
                      bool keep_device_length, std::uint8_t *out)
{
    std::memset(out, 0, caller_len);
    std::memcpy(out, record, device_len < caller_len ? device_len : caller_len);
    if (!(keep_device_length && device_len < caller_len) && caller_len >= 4)
        put_u32(out, caller_len);
}

namespace {

void deliver(const std::uint8_t *record, std::uint32_t device_len, std::uint32_t caller_len, bool keep,
             void *destination, record_callback cb, void *user, std::vector<std::uint8_t> &scratch)
{
    if (destination) {
        normalise_record(record, device_len, caller_len, keep, static_cast<std::uint8_t *>(destination));
        return;
    }
    scratch.resize(caller_len);
    normalise_record(record, device_len, caller_len, keep, scratch.data());
    cb(scratch.data(), caller_len, user);
}

} // namespace

int ParseRspData(const std::uint8_t *payload, std::size_t len, void *destination, std::uint32_t record_len,
                 record_callback on_record, std::uint32_t list_record_len, record_callback on_list, void *user,
                 std::uint32_t param_no)
{
    if (!payload || len < 5 || len > max_message_bytes)
        return 0;
    const std::uint32_t declared = get_u32(payload);
    if (declared == 0 || declared != len - 4 || len < 8)
        return 0;
    const std::uint32_t param_size = get_u32(payload + 4);
    if (param_size < 4 || param_size > len - 4)
        return 0;
    const bool want_record = destination || on_record;
    if (want_record && record_len < 4)
        return 0;
    if (gEnableFrameData)
        log_net_error("---get paramters paramSize=%d listParamSize=%d\n", int(param_size), int(list_record_len));
    const bool keep = param_no == param_no_keep_device_length;
    std::vector<std::uint8_t> scratch;
    std::size_t pos = 4 + std::size_t(param_size);
    const bool has_list = pos < len && on_list;
    // Check the whole list before delivering anything.
    std::size_t list_end = 0;
    if (has_list) {
        if (list_record_len < 4 || len - pos < 4)
            return 0;
        const std::uint32_t list_len = get_u32(payload + pos);
        pos += 4;
        if (list_len > len - pos)
            return 0;
        list_end = pos + list_len;
        if (gEnableFrameData)
            log_net_error("---get paramters pos=%d posEnd=%d\n", int(pos), int(list_end));
        for (std::size_t p = pos; p < list_end;) {
            if (list_end - p < 4)
                return 0;
            const std::uint32_t elem_len = get_u32(payload + p);
            const std::size_t rec = p + 4;
            if (elem_len > list_end - rec || rec + 4 > list_end)
                return 0;
            const std::uint32_t rec_len = get_u32(payload + rec);
            if (rec_len < 4 || rec_len > elem_len)
                return 0;
            p = rec + elem_len;
        }
    }
    if (want_record)
        deliver(payload + 4, param_size, record_len, keep, destination, on_record, user, scratch);
    if (has_list) {
        int count = 0;
        for (std::size_t p = pos; p < list_end; ++count) {
            const std::uint32_t elem_len = get_u32(payload + p);
            const std::uint8_t *rec = payload + p + 4;
            const std::uint32_t rec_len = get_u32(rec);
            if (gEnableFrameData)
                log_net_error("---get paramters count=%d rspListElementSize=%d rspListParamSize=%d\n", count,
                              int(elem_len), int(rec_len));
            deliver(rec, rec_len, list_record_len, keep, nullptr, on_list, user, scratch);
            p += 4 + std::size_t(elem_len);
        }
        if (gEnableFrameData)
            log_net_error("*****get paramters true\n");
    } else if (gEnableFrameData) {
        log_net_error("---get paramters true\n");
    }
    return 1;
}

int ParseRspDataEx(const std::uint8_t *payload, std::size_t len, void *destination, std::uint32_t record_len,
                   record_callback on_record, std::uint32_t list_record_len, record_callback on_list, void *user)
{
    if (!payload || len < 4 || len > max_message_bytes)
        return 0;
    std::vector<std::uint8_t> scratch;
    if (destination) {
        const std::uint32_t rec_len = get_u32(payload);
        if (rec_len == 0 || rec_len > record_len || record_len < 4 || rec_len > len - 4)
            return 0;
        auto *dst = static_cast<std::uint8_t *>(destination);
        normalise_record(payload + 4, rec_len, record_len, false, dst);
        const std::size_t follow = len - 4 - rec_len;
        if (follow > 0) {
            // The caller keeps its room for trailing data right behind the record.
            const std::uint32_t room = get_u32(dst + record_len);
            const std::size_t take = follow < room ? follow : room;
            std::memcpy(dst + record_len + 4, payload + 4 + rec_len, take);
        }
        return 1;
    }
    record_callback cb = on_record ? on_record : on_list;
    const std::uint32_t caller_len = on_record ? record_len : list_record_len;
    if (!cb || caller_len < 4)
        return 0;
    const std::uint32_t first = get_u32(payload);
    if (first < 4 || len % first != 0)
        return 0;
    int count = 0;
    for (std::size_t p = 0; p < len; p += first, ++count) {
        if (gEnableFrameData)
            log_net_error("---get paramters count=%d  rspListParamSize=%d\n", count, int(first));
        deliver(payload + p, first, caller_len, false, nullptr, cb, user, scratch);
    }
    return 1;
}

} // namespace kvnet
