#include "remote_playback_thumbnails.h"

#include "CKvDevice.h"
#include "KvNetSessions.h"
#include "kv_wrapper_json.h"
#include "kv_wrapper_log.h"
#include "playback_util.h"
#include "record_info.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
constexpr uint16_t msg_thumbnail_delete = 426;
constexpr uint32_t delete_timeout_ms = 10000;
constexpr std::size_t delete_record_size = 148;
constexpr std::size_t delete_entry_offset = 72;
constexpr int day_form_new = 4;
constexpr uint32_t picture_type_jpeg = 5;
constexpr uint32_t picture_type_png = 6;
constexpr std::size_t entry_begin = 4;
constexpr std::size_t entry_end = 12;
constexpr std::size_t entry_type = 20;
constexpr std::size_t entry_size = 24;
constexpr std::size_t sdk_record_entry = 64;
constexpr uint32_t max_channel = 255;

std::atomic<uint64_t> s_global_index{10};

uint32_t u32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put_u32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

void time_fields(const uint8_t *t, int f[6])
{
    f[0] = t[0] | t[1] << 8;
    for (int i = 1; i < 6; ++i)
        f[i] = t[i + 1];
}

// An entry of the given bytes in a zero-filled 76-byte slot (longer ones cut).
thumb_entry slot_of(const uint8_t *src, std::size_t n)
{
    thumb_entry e{};
    std::memcpy(e.data(), src, std::min(n, thumb_entry_size));
    return e;
}

Json::Value element(uint64_t index, const uint8_t *entry)
{
    Json::Value v;
    v["index"] = Json::UInt64(index);
    v["time"] = remote_playback_thumbnails::time_text(entry);
    v["size"] = Json::UInt(u32(entry + entry_size));
    v["type"] = Json::UInt(u32(entry + entry_type));
    return v;
}

// A request key present with a value of another type makes the request bad.
bool text_key(const Json::Value &req, const char *key, std::string &out)
{
    return pbutil::read_string(req, key, out);
}

bool bool_key(const Json::Value &req, const char *key, bool &out)
{
    const Json::Value &v = req[key];
    if (v.isNull()) {
        out = false;
        return true;
    }
    if (!v.isBool())
        return false;
    out = v.asBool();
    return true;
}

bool read_thumbnail_time(const Json::Value &req, const char *key, KvNetRecordTime &t)
{
    const Json::Value &v = req[key];
    if (!v.isString())
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(v.asCString(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6)
        return false;
    t.year = uint16_t(y);
    t.month = uint8_t(mo);
    t.day = uint8_t(d);
    t.hour = uint8_t(h);
    t.minute = uint8_t(mi);
    t.second = uint8_t(s);
    return true;
}
} // namespace

uint64_t next_thumbnail_index() { return ++s_global_index; }

remote_playback_thumbnails::remote_playback_thumbnails(CKvDevice *owner, const char *deviceName, void *connection,
                                                       record_info *index)
    : base_instance(owner, kv_kind_remote_playback_thumbnails, "remote_playback_thumbnails", deviceName),
      connection_(connection), recordIndex_(index)
{
}

remote_playback_thumbnails::~remote_playback_thumbnails() { stop(); }

std::string remote_playback_thumbnails::time_text(const uint8_t *entry)
{
    int b[6], e[6];
    time_fields(entry + entry_begin, b);
    time_fields(entry + entry_end, e);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d - %04d-%02d-%02d %02d:%02d:%02d", b[0], b[1], b[2],
                  b[3], b[4], b[5], e[0], e[1], e[2], e[3], e[4], e[5]);
    return text;
}

int64_t remote_playback_thumbnails::begin_seconds(const uint8_t *entry)
{
    int f[6];
    time_fields(entry + entry_begin, f);
    std::tm tm{};
    tm.tm_year = f[0] - 1900;
    tm.tm_mon = f[1] - 1;
    tm.tm_mday = f[2];
    tm.tm_hour = f[3];
    tm.tm_min = f[4];
    tm.tm_sec = f[5];
    return int64_t(timegm(&tm));
}

uint64_t remote_playback_thumbnails::index_of(int64_t seconds) const
{
    auto it = timeMap_.find(seconds);
    return it == timeMap_.end() ? 0 : it->second;
}

void remote_playback_thumbnails::send(const std::string &text)
{
    deliver([&] {
        if (callback_)
            callback_(text.c_str(), user_);
    });
}

void remote_playback_thumbnails::send_null()
{
    deliver([&] {
        if (callback_)
            callback_(nullptr, user_);
    });
}

int remote_playback_thumbnails::start(const char *json, kv_status_callback cb, void *user)
{
    Json::Value req;
    KvNetQueryRecordFileByDayParam q{};
    std::string folder, pictureType, stream;
    bool reverse = false;
    uint32_t channel = 0, recordType = 0, count = 0;
    if (!kvwrap::parse_object(json, req) || !text_key(req, "file directory", folder) ||
        !text_key(req, "picture type", pictureType) || !bool_key(req, "reverse callback", reverse) ||
        !pbutil::read_uint(req, "channel", channel) || !pbutil::read_uint(req, "record type", recordType) ||
        !text_key(req, "stream type", stream) || !pbutil::read_uint(req, "count", count) ||
        !read_thumbnail_time(req, "begin time", q.start) || !read_thumbnail_time(req, "end time", q.end)) {
        kvwrap::log_line("[%s] call <remote_playback_thumbnails start> error:kv_parse_json_error\n",
                         deviceName_.c_str());
        return -3;
    }
    callback_ = cb;
    user_ = user;
    folder_ = folder;
    pictureType_ = pictureType == "png" ? picture_type_png : picture_type_jpeg;
    reverse_ = reverse;
    q.channel = channel;
    channel_ = channel;
    q.record_type = recordType;
    q.stream = uint8_t(pbutil::stream_type_code(stream));
    q.result_form = day_form_new;
    q.callback = reinterpret_cast<void *>(&remote_playback_thumbnails::KvNetNewQueryRecordDetailThumbnailsCallbackFunEx);
    q.user = this;
    q.search_value = count;
    set_active(true);
    dayQuery_ = connection_ ? KvNetAsyncQueryRecordFileByDayV1(connection_, &q) : nullptr;
    if (!dayQuery_)
        set_active(false);
    kvwrap::log_line("[%s ch:%d] call <remote_playback_thumbnails start> result:%s\n", deviceName_.c_str(),
                     int(channel_), dayQuery_ ? "success" : "fail");
    return dayQuery_ ? 0 : -1;
}

KvNetPlaybackThumbnailsParam remote_playback_thumbnails::thumbnails_param(const std::vector<thumb_entry> &list,
                                                                        std::vector<uint8_t> &flat)
{
    flat.reserve(list.size() * thumb_entry_size);
    for (const thumb_entry &e : list)
        flat.insert(flat.end(), e.begin(), e.end());
    KvNetPlaybackThumbnailsParam p{};
    p.list_param = flat.data();
    p.list_param_size = uint32_t(list.size());
    p.callback = &remote_playback_thumbnails::KvNetPlaybackThumbnailsCallbackFun;
    p.user = this;
    p.folder = folder_.c_str();
    p.value = pictureType_;
    return p;
}

bool remote_playback_thumbnails::start_thumbnails(const std::vector<thumb_entry> &list)
{
    std::vector<uint8_t> flat;
    const KvNetPlaybackThumbnailsParam p = thumbnails_param(list, flat);
    void *h = connection_ ? KvNetStartGetPlaybackThumbnails(connection_, &p) : nullptr;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    thumbs_ = h;
    return h != nullptr;
}

int remote_playback_thumbnails::start_index(const char *json, kv_status_callback cb, void *user)
{
    Json::Value req;
    std::string folder, pictureType;
    bool reverse = false;
    uint32_t channel = 0;
    if (!kvwrap::parse_object(json, req) || !text_key(req, "file directory", folder) ||
        !text_key(req, "picture type", pictureType) || !bool_key(req, "reverse callback", reverse) ||
        !pbutil::read_uint(req, "channel", channel) || (!req["index"].isNull() && !req["index"].isArray())) {
        kvwrap::log_line("[%s] call <remote_playback_thumbnails start> error:kv_parse_json_error\n",
                         deviceName_.c_str());
        return -3;
    }
    const Json::Value &indexes = req["index"];
    if (indexes.empty())
        return -14;
    std::vector<thumb_entry> found;
    std::vector<uint64_t> foundIndexes;
    detail_info *detail = (recordIndex_ && channel <= max_channel) ? recordIndex_->get(channel) : nullptr;
    if (detail) {
        for (const Json::Value &v : indexes) {
            if (!v.isConvertibleTo(Json::uintValue))
                continue;
            std::vector<uint8_t> entry;
            if (detail->find(record_form_new, v.asUInt(), entry) && !entry.empty()) {
                found.push_back(slot_of(entry.data(), entry.size()));
                foundIndexes.push_back(v.asUInt());
            }
        }
    }
    if (found.empty())
        return -7;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (std::size_t i = 0; i < found.size(); ++i)
            timeMap_.emplace(begin_seconds(found[i].data()), foundIndexes[i]);
    }
    callback_ = cb;
    user_ = user;
    folder_ = folder;
    pictureType_ = pictureType == "png" ? picture_type_png : picture_type_jpeg;
    reverse_ = reverse;
    set_active(true);
    if (!start_thumbnails(found))
        set_active(false);
    kvwrap::log_line("[%s ch:%d] call <remote_playback_thumbnails start_index> result:%s\n", deviceName_.c_str(), 0,
                     thumbs_ ? "success" : "fail");
    return thumbs_ ? 0 : -1;
}

void remote_playback_thumbnails::KvNetNewQueryRecordDetailThumbnailsCallbackFunEx(const void *entries, int count,
                                                                                   void *user)
{
    if (user)
        static_cast<remote_playback_thumbnails *>(user)->day_answer(entries, count);
}

void remote_playback_thumbnails::day_answer(const void *entries, int count)
{
    if (!is_active() || !entries || count <= 0)
        return;
    const auto *src = static_cast<const uint8_t *>(entries);
    const std::size_t stride = u32(src);
    if (stride == 0)
        return;
    std::vector<thumb_entry> list;
    list.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        list.push_back(slot_of(src + std::size_t(i) * stride, stride));
    if (reverse_)
        std::reverse(list.begin(), list.end());
    Json::Value detail(Json::arrayValue);
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (const thumb_entry &e : list) {
            const uint64_t index = next_thumbnail_index();
            timeMap_.emplace(begin_seconds(e.data()), index);
            entryMap_[index] = e;
            detail.append(element(index, e.data()));
        }
    }
    Json::Value v;
    v["callback type"] = "day search";
    v["detail info"] = detail;
    send(kvwrap::write_styled(v));
    // The fetch starts only while the session is active; the stop then finds its handle.
    std::vector<uint8_t> flat;
    const KvNetPlaybackThumbnailsParam p = thumbnails_param(list, flat);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (is_active() && connection_ && !thumbs_)
        thumbs_ = KvNetStartGetPlaybackThumbnails(connection_, &p);
}

void remote_playback_thumbnails::KvNetPlaybackThumbnailsCallbackFun(const ThumbnailsDecode *decode, void *user)
{
    if (user)
        static_cast<remote_playback_thumbnails *>(user)->picture(decode);
}

void remote_playback_thumbnails::picture(const ThumbnailsDecode *d)
{
    if (!is_active() || !callback_)
        return;
    if (!d) {
        send_null();
        return;
    }
    if (!d->head)
        return;
    const auto *entry = static_cast<const uint8_t *>(d->head) + sdk_record_entry;
    Json::Value v;
    v["callback type"] = "thumbnail search";
    v["file name"] = d->path ? d->path : "";
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        v["detail info"].append(element(index_of(begin_seconds(entry)), entry));
    }
    send(kvwrap::write_styled(v));
}

int remote_playback_thumbnails::delete_playback_thumbnails(const char *json)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req) || (!req["index"].isNull() && !req["index"].isArray())) {
        kvwrap::log_line("[%s] call <delete_playback_thumbnails> error:kv_parse_json_error\n", deviceName_.c_str());
        return -3;
    }
    const Json::Value &indexes = req["index"];
    if (indexes.empty())
        return -14;
    std::vector<uint8_t> records;
    try {
        records.reserve(indexes.size() * delete_record_size);
    } catch (...) {
        return -1;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (const Json::Value &v : indexes) {
            if (!v.isConvertibleTo(Json::intValue) && !v.isConvertibleTo(Json::uintValue))
                continue;
            const uint64_t index = v.isUInt64() ? v.asUInt64() : uint64_t(v.asInt64());
            auto it = entryMap_.find(index);
            if (it == entryMap_.end())
                continue;
            const std::size_t at = records.size();
            records.resize(at + delete_record_size, 0);
            put_u32(records.data() + at, uint32_t(delete_record_size));
            std::memcpy(records.data() + at + delete_entry_offset, it->second.data(), thumb_entry_size);
        }
    }
    if (records.empty())
        return -7;
    if (deleteId_ && connection_) {
        KvNetRemoteTestStopEx(connection_, nullptr, deleteId_);
        deleteId_ = 0;
    }
    if (connection_ && is_active()) {
        KvNetRemoteTestParam p{};
        p.type = msg_thumbnail_delete;
        p.data = records.data();
        p.length = uint32_t(records.size());
        p.user = this;
        p.callback = &remote_playback_thumbnails::KvRemoteTestCallbackFun;
        p.timeout_ms = delete_timeout_ms;
        deleteId_ = KvNetRemoteTestEx(connection_, &p);
    }
    return deleteId_ ? 0 : -1;
}

void remote_playback_thumbnails::KvRemoteTestCallbackFun(uint16_t type, const char *data, uint32_t length,
                                                         void *user)
{
    if (user)
        static_cast<remote_playback_thumbnails *>(user)->delete_answer(type, data, length);
}

void remote_playback_thumbnails::delete_answer(uint16_t type, const char *data, uint32_t length)
{
    if (type != msg_thumbnail_delete || !is_active() || !callback_)
        return;
    Json::Value v;
    v["callback type"] = "thumbnail delete";
    if (data && length) {
        const auto *p = reinterpret_cast<const uint8_t *>(data);
        const std::size_t stride = length >= 4 ? u32(p) : 0;
        // A record must hold the entry it reports on.
        if (stride >= delete_entry_offset + thumb_entry_size) {
            Json::Value detail(Json::arrayValue);
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            for (std::size_t off = 0; off + stride <= length; off += stride) {
                const uint8_t *entry = p + off + delete_entry_offset;
                Json::Value e = element(index_of(begin_seconds(entry)), entry);
                e["status"] = u32(p + off + 4) != 0 ? "fail" : "success";
                detail.append(e);
            }
            v["detail info"] = detail;
        }
    }
    send(kvwrap::write_styled(v));
}

int remote_playback_thumbnails::stop()
{
    if (!is_active() && !dayQuery_ && !thumbs_)
        return 0;
    deactivate_locked();
    if (connection_ && dayQuery_)
        KvNetAsyncQueryRecordFileStopV1(connection_, dayQuery_);
    dayQuery_ = nullptr;
    void *h;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        h = thumbs_;
        thumbs_ = nullptr;
    }
    if (h)
        KvNetStopGetPlaybackThumbnails(&h);
    if (connection_ && deleteId_) {
        KvNetRemoteTestStopEx(connection_, nullptr, deleteId_);
        deleteId_ = 0;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    pictureType_ = picture_type_jpeg;
    reverse_ = false;
    callback_ = nullptr;
    user_ = nullptr;
    timeMap_.clear();
    kvwrap::log_line("[%s ch:%d] call <remote_playback_thumbnails stop> result:success\n", deviceName_.c_str(),
                     int(channel_));
    return 0;
}
