#include "search_record.h"

#include "CKvDevice.h"
#include "kv_connection.h"
#include "kv_wrapper_log.h"
#include "playback_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

namespace {

constexpr uint32_t kMaxChannel = 255;
constexpr int kMonthForm = 0;
constexpr int32_t kOldDetailForm = 3;
constexpr int32_t kNewDetailForm = 4;
constexpr int32_t kExternDetailForm = 5;
constexpr size_t kMaxRecordTypeEx = 4;
constexpr size_t kMaxSmartRegion = 18;

uint32_t read_search_u32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::string time_span_text(const KvNetRecordTime &b, const KvNetRecordTime &e)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d - %04d-%02d-%02d %02d:%02d:%02d", b.year, b.month,
                  b.day, b.hour, b.minute, b.second, e.year, e.month, e.day, e.hour, e.minute, e.second);
    return buf;
}

bool read_time(const std::string &text, KvNetRecordTime &t)
{
    int y, mo, d, h, mi, s;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6)
        return false;
    t = KvNetRecordTime{};
    t.year = uint16_t(y);
    t.month = uint8_t(mo);
    t.day = uint8_t(d);
    t.hour = uint8_t(h);
    t.minute = uint8_t(mi);
    t.second = uint8_t(s);
    return true;
}

// The reply object of one recording, from the delivered entry (zero-padded
// to the form's size when the device's entries are shorter).
Json::Value reply_of(int form, const uint8_t *raw)
{
    Json::Value out(Json::objectValue);
    if (form == record_form_old) {
        KvNetRecordFile e;
        std::memcpy(&e, raw, sizeof e);
        out["time"] = time_span_text(e.start, e.end);
        out["size"] = e.file_size;
        out["type"] = e.record_type;
        Json::Value types(Json::arrayValue);
        for (int v : e.record_type_ex)
            types.append(uint32_t(v));
        out["New type"] = types;
        out["union flag"] = 1;
        return out;
    }
    KvNetRecordFileEx e;
    std::memcpy(&e, raw, sizeof e);
    out["time"] = time_span_text(e.start, e.end);
    out["size"] = e.file_size;
    out["type"] = e.record_type;
    Json::Value types(Json::arrayValue);
    int last = 4;
    if (form == record_form_extern) {
        // Trailing zero values are dropped; the first value always stays.
        while (last > 1 && e.record_type_ex[last - 1] == 0)
            --last;
    }
    for (int i = 0; i < last; ++i)
        types.append(uint32_t(e.record_type_ex[i]));
    out["New type"] = types;
    out["record id"] = int32_t(e.record_id);
    out["disk event id"] = int32_t(e.disk_event_id);
    out["dst flag"] = int(e.dst_flag);
    out["new str record type"] = std::string(e.new_record_type, strnlen(e.new_record_type, sizeof e.new_record_type));
    out["lock"] = e.lock != 0;
    out["union flag"] = form == record_form_new ? 2 : 3;
    return out;
}

} // namespace

search_record::search_record(CKvDevice *owner, const std::string &deviceName, void *connection, bool newDetail)
    : base_instance(owner, kv_kind_search_record, "search_record", deviceName.c_str()),
      connection_(connection), record_info_(new record_info), newDetail_(newDetail)
{
}

search_record::~search_record()
{
    stop();
    close_copies(); // also for a search whose query never started
    record_info_.reset();
}

void search_record::close_copies()
{
    if (copies_ != 0)
        close_record_copies(copies_);
    copies_ = 0;
}

int search_record::get_days_in_month(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && pbutil::is_leap_year(year))
        return 29;
    return kDays[month - 1];
}

bool search_record::build_month_param(const Json::Value &req, KvNetQueryRecordFileByMonthParam &p)
{
    std::memset(&p, 0, sizeof p);
    std::string time;
    if (!pbutil::read_string(req, "time", time) || time.empty())
        return false;
    short year = 0;
    signed char month = 0;
    if (std::sscanf(time.c_str(), "%hd-%hhd", &year, &month) != 2)
        return false;
    const int days = get_days_in_month(year, month);
    if (days == 0)
        return false; // a month outside 1 to 12 has no days to ask for

    std::string channels;
    if (!pbutil::read_string(req, "channel", channels))
        return false;
    if (channels.empty() || channels == "all") {
        for (auto &word : p.channel_mask)
            word = 0xffffffffu;
    } else {
        size_t pos = 0;
        while (pos <= channels.size()) {
            size_t end = channels.find(' ', pos);
            if (end == std::string::npos)
                end = channels.size();
            const std::string token = channels.substr(pos, end - pos);
            char *stop = nullptr;
            const long n = std::strtol(token.c_str(), &stop, 10);
            if (!token.empty() && stop != token.c_str() && n >= 0 && n <= long(kMaxChannel))
                p.channel_mask[n / 32] |= 1u << (n % 32);
            pos = end + 1;
        }
    }
    uint32_t recordType = 0;
    std::string stream;
    if (!pbutil::read_uint(req, "record type", recordType) || !pbutil::read_string(req, "stream type", stream))
        return false;
    p.record_type = recordType;
    p.stream = uint8_t(pbutil::stream_type_code(stream));
    p.start.year = uint16_t(year);
    p.start.month = uint8_t(month);
    p.start.day = 1;
    p.end.year = uint16_t(year);
    p.end.month = uint8_t(month);
    p.end.day = uint8_t(days);
    p.end.hour = 23;
    p.end.minute = 59;
    p.end.second = 59;
    p.array_callback = &search_record::KvNetQueryRecordDayOutlineCallbackFunEx;
    p.no_permission_callback = &search_record::KvNetQueryRecordStatusCallbackFun;
    return true;
}

bool search_record::build_day_param(const Json::Value &req, KvNetQueryRecordFileByDayParam &p)
{
    std::memset(&p, 0, sizeof p);
    std::string begin, end, stream;
    if (!pbutil::read_string(req, "begin time", begin) || !pbutil::read_string(req, "end time", end)
        || !read_time(begin, p.start) || !read_time(end, p.end))
        return false;
    uint32_t channel = 0, recordType = 0, count = 0, fusion = 0;
    if (!pbutil::read_uint(req, "channel", channel) || !pbutil::read_uint(req, "record type", recordType)
        || !pbutil::read_uint(req, "count", count) || !pbutil::read_uint(req, "fusion type", fusion)
        || !pbutil::read_string(req, "stream type", stream))
        return false;
    p.channel = channel;
    channel_ = channel;
    p.record_type = recordType;
    p.stream = uint8_t(pbutil::stream_type_code(stream));
    streamType_ = pbutil::stream_type_code(stream);

    const Json::Value &ex = req["record type ex"];
    if (ex.isArray()) {
        for (Json::ArrayIndex i = 0; i < ex.size() && i < kMaxRecordTypeEx; ++i) {
            if (!ex[i].isConvertibleTo(Json::uintValue) || ex[i].isString())
                return false;
            p.record_type_ex[i] = ex[i].asUInt();
        }
    }
    const Json::Value &arr = req["record type arr"];
    if (arr.isArray()) {
        recordTypeArr_ = pbutil::write_compact(arr);
        p.record_type_arr = recordTypeArr_.c_str();
    }
    if (pbutil::get_bool(req, "enable_smart_search")) {
        p.smart_search = 1;
        const Json::Value &region = req["smart_region"];
        if (region.isNull()) {
            p.smart_search = 0;
        } else if (region.isArray()) {
            for (Json::ArrayIndex i = 0; i < region.size() && i < kMaxSmartRegion; ++i) {
                if (!region[i].isConvertibleTo(Json::uintValue) || region[i].isString())
                    return false;
                p.smart_region[i] = region[i].asUInt();
            }
        } else {
            return false;
        }
    }
    p.search_value = count;
    if (fusion == 1) {
        p.result_form = kExternDetailForm;
        p.callback = reinterpret_cast<void *>(&search_record::KvNetQueryRecordExternCallbackExFun);
    } else if (count != 0 || newDetail_) {
        p.result_form = kNewDetailForm;
        p.callback = reinterpret_cast<void *>(&search_record::KvNetNewQueryRecordDetailCallbackFunEx);
    } else {
        p.result_form = kOldDetailForm;
        p.callback = reinterpret_cast<void *>(&search_record::KvNetQueryRecordDetailCallbackFunEx);
    }
    p.no_permission_callback = &search_record::KvNetQueryRecordStatusCallbackFun;
    return true;
}

int search_record::start_month(const char *json, kv_status_callback cb, void *user)
{
    return start_query(true, json, cb, user);
}

int search_record::start_day(const char *json, kv_status_callback cb, void *user)
{
    return start_query(false, json, cb, user);
}

int search_record::start_query(bool month, const char *json, kv_status_callback cb, void *user)
{
    Json::Value req;
    if (!pbutil::parse_object(json, req))
        return -3;
    if (month) {
        KvNetQueryRecordFileByMonthParam p;
        if (!build_month_param(req, p))
            return -3;
        {
            std::string stream;
            pbutil::read_string(req, "stream type", stream);
            streamType_ = pbutil::stream_type_code(stream);
        }
        p.user = this;
        monthCallback_ = cb;
        user_ = user;
        set_active(true);
        query_ = KvNetAsyncQueryRecordFileByMonthV1(connection_, &p);
    } else {
        KvNetQueryRecordFileByDayParam p;
        if (!build_day_param(req, p))
            return -3;
        p.user = this;
        dayCallback_ = cb;
        user_ = user;
        copies_ = open_record_copies(owner());
        set_active(true);
        query_ = KvNetAsyncQueryRecordFileByDayV1(connection_, &p);
    }
    if (!query_) {
        set_active(false);
        return -1;
    }
    return 0;
}

int search_record::stop()
{
    if (!is_active() && !query_)
        return 0;
    stopping_ = true;
    deactivate_locked();
    if (connection_ && query_)
        KvNetAsyncQueryRecordFileStopV1(connection_, query_);
    // No report runs any more: the copies this search named are closed.
    close_copies();
    kvwrap::log_line(monthCallback_ ? "[%s ch:%d] call <search_record_month stop> result:success\n"
                                    : "[%s ch:%d] call <search_record_day stop> result:success\n",
                     device_name().c_str(), int(channel_));
    connection_ = nullptr;
    query_ = nullptr;
    streamType_ = 0;
    monthCallback_ = nullptr;
    dayCallback_ = nullptr;
    user_ = nullptr;
    return 0;
}

void search_record::send(kv_status_callback cb, const char *text)
{
    if (stopping_)
        return;
    deliver([&] {
        if (cb)
            cb(text, user_);
    });
}

void search_record::KvNetQueryRecordDayOutlineCallbackFunEx(const KvNetRecordMonthDay *days, int count, void *user)
{
    if (user)
        static_cast<search_record *>(user)->on_days(days, count);
}

void search_record::KvNetQueryRecordStatusCallbackFun(const void *status, void *user)
{
    if (user)
        static_cast<search_record *>(user)->on_status(status);
}

void search_record::KvNetQueryRecordDetailCallbackFunEx(const void *entries, int count, void *user)
{
    if (user)
        static_cast<search_record *>(user)->on_details(record_form_old, entries, count);
}

void search_record::KvNetNewQueryRecordDetailCallbackFunEx(const void *entries, int count, void *user)
{
    if (user)
        static_cast<search_record *>(user)->on_details(record_form_new, entries, count);
}

void search_record::KvNetQueryRecordExternCallbackExFun(const void *entries, int count, void *user)
{
    if (user)
        static_cast<search_record *>(user)->on_details(record_form_extern, entries, count);
}

void search_record::on_days(const KvNetRecordMonthDay *days, int count)
{
    const kv_status_callback cb = monthCallback_;
    if (!is_active() || !cb)
        return;
    if (days && count > 0) {
        const auto *raw = reinterpret_cast<const uint8_t *>(days);
        const size_t stride = read_search_u32(raw);
        for (int i = 0; i < count && is_active() && !stopping_; ++i) {
            const uint8_t *entry = raw + stride * size_t(i);
            const int day = stride >= 8 ? entry[7] : 0;
            Json::Value v(Json::objectValue);
            v["day"] = day;
            send(cb, pbutil::write_styled(v).c_str());
            if (stride == 0)
                break;
        }
    }
    send(cb, nullptr);
}

void search_record::on_status(const void *status)
{
    if (!is_active() || !status || static_cast<const uint8_t *>(status)[0] == 0)
        return;
    Json::Value v(Json::objectValue);
    v["status"] = "no authority";
    const std::string text = pbutil::write_styled(v);
    if (dayCallback_)
        send(dayCallback_, text.c_str());
    if (monthCallback_)
        send(monthCallback_, text.c_str());
}

void search_record::on_details(int form, const void *entries, int count)
{
    const kv_status_callback cb = dayCallback_;
    if (!is_active() || !cb)
        return;
    if (!entries || count <= 0 || channel_ > kMaxChannel) {
        send(cb, nullptr);
        return;
    }
    detail_info *detail = record_info_->get_or_create(channel_);
    std::vector<uint32_t> indexes;
    if (!detail || !detail->store(form, entries, count, streamType_, indexes) || indexes.size() != size_t(count)) {
        send(cb, nullptr);
        return;
    }
    const auto *raw = static_cast<const uint8_t *>(entries);
    const size_t stride = read_search_u32(raw);
    const size_t size = record_form_size(form);
    std::vector<uint8_t> entry(size);
    for (int i = 0; i < count && is_active() && !stopping_; ++i) {
        std::fill(entry.begin(), entry.end(), 0);
        std::memcpy(entry.data(), raw + stride * size_t(i), std::min(stride, size));
        if (form == record_form_extern && stride < size) {
            const char *none = nullptr;
            std::memcpy(entry.data() + record_extern_text_offset, &none, sizeof none);
        }
        Json::Value reply = reply_of(form, entry.data());
        reply["index"] = indexes[size_t(i)];

        record_copy copy;
        copy.channel = channel_;
        copy.streamType = streamType_;
        copy.form = uint32_t(form + 1);
        copy.entry = entry;
        if (form == record_form_extern) {
            const char *text = nullptr;
            std::memcpy(&text, entry.data() + record_extern_text_offset, sizeof text);
            if (text) {
                copy.text = text;
                Json::Value parsed;
                if (pbutil::parse_object(text, parsed) && parsed["record_type_arr"].isArray()) {
                    Json::Value arr(Json::arrayValue);
                    for (const auto &el : parsed["record_type_arr"])
                        arr.append(el);
                    reply["record type arr"] = arr;
                }
            }
        }
        reply["rsp"] = Json::UInt64(add_record_copy(std::move(copy), copies_));
        send(cb, pbutil::write_styled(reply).c_str());
    }
    send(cb, nullptr);
}

// ---- device entry points ----

namespace {

constexpr size_t kControlBit2Offset = 500;
constexpr uint32_t kNewRecordDetailBit = 0x80;

bool supports_new_record_detail(CKvDevice &device)
{
    const int state = device.login_state();
    if (state == 1 || state == 2) {
        // HTTP login: the capability byte taken from the device description.
        const connection_record &conn = device.connection_state();
        std::lock_guard<std::mutex> lock(conn.tables.mutex);
        return conn.tables.abilities.new_rec_detail != 0;
    }
    // Media-port login: "ControlBit2" bit 7 of the device information.
    uint32_t v = 0;
    const auto info = device.device_info_copy();
    std::memcpy(&v, info.data() + kControlBit2Offset, sizeof v);
    return (v & kNewRecordDetailBit) != 0;
}

void *start_search(CKvDevice *device, bool month, const char *json, kv_status_callback cb, void *user)
{
    auto *session = new (std::nothrow)
        search_record(device, device->name(), device->login_handle(), supports_new_record_detail(*device));
    if (!session)
        return nullptr;
    const int rc = month ? session->start_month(json, cb, user) : session->start_day(json, cb, user);
    if (rc == -3) {
        kvwrap::log_line("[%s] call <search_record start> error:kv_parse_json_error\n", device->name().c_str());
    } else {
        kvwrap::log_line(month ? "[%s ch:%d] call <search_record_month start> result:%s\n"
                               : "[%s ch:%d] call <search_record_day start> result:%s\n",
                         device->name().c_str(), int(session->channel()), rc == 0 ? "success" : "fail");
    }
    return device->finish_start(session, rc == 0);
}

} // namespace

void *CKvDevice::search_record_by_month(const char *json, kv_status_callback cb, void *user)
{
    return start_search(this, true, json, cb, user);
}

void *CKvDevice::search_record_by_day(const char *json, kv_status_callback cb, void *user)
{
    return start_search(this, false, json, cb, user);
}

int CKvDevice::stop_search_record(void *handle)
{
    stop_session(handle);
    return 0;
}

extern "C" void *kv_search_record_by_month(void *dev, const char *json, kv_status_callback cb, void *user)
{
    if (!dev)
        return nullptr;
    return static_cast<CKvDevice *>(dev)->search_record_by_month(json, cb, user);
}

extern "C" void *kv_search_record_by_day(void *dev, const char *json, kv_status_callback cb, void *user)
{
    if (!dev)
        return nullptr;
    return static_cast<CKvDevice *>(dev)->search_record_by_day(json, cb, user);
}

extern "C" int kv_stop_search_record(void *ses)
{
    if (!base_instance::is_live(ses))
        return -5;
    CKvDevice *owner = static_cast<base_instance *>(ses)->owner();
    if (!owner)
        return -5;
    return owner->stop_search_record(ses);
}
