#include "download_record.h"

#include "kv_wrapper_json.h"
#include "kv_wrapper_log.h"
#include "record_info.h"

#include "KvNetDownload.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t old_entry_size = 56;
constexpr size_t new_entry_size = 76;
constexpr size_t extern_entry_size = 84;
constexpr size_t entry_type_offset = 20;
constexpr size_t old_new_types_offset = 28;
constexpr size_t new_types_offset = 48;
constexpr size_t extern_text_offset = 76;
constexpr size_t file_name_max = KV_DOWNLOAD_PATH_MAX_BYTES;
constexpr int new_type_count = 4;

size_t entry_size_of(int form)
{
    switch (form) {
    case download_form_old: return old_entry_size;
    case download_form_new: return new_entry_size;
    case download_form_extern: return extern_entry_size;
    default: return 0;
    }
}

uint32_t read_u32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void write_u32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

// A present key must hold a number that fits; a missing one reads as 0.
bool read_int(const Json::Value &o, const char *key, int64_t &out)
{
    out = 0;
    const Json::Value &v = o[key];
    if (v.isNull())
        return true;
    if (v.isInt64()) {
        out = v.asInt64();
        return true;
    }
    return false;
}

bool read_uint(const Json::Value &o, const char *key, uint64_t &out)
{
    out = 0;
    const Json::Value &v = o[key];
    if (v.isNull())
        return true;
    if (v.isUInt64()) {
        out = v.asUInt64();
        return true;
    }
    return false;
}

// A present key must hold a text; a missing one reads as empty.
bool read_text(const Json::Value &o, const char *key, std::string &out)
{
    out.clear();
    const Json::Value &v = o[key];
    if (v.isNull())
        return true;
    if (!v.isString())
        return false;
    out = v.asString();
    return true;
}

bool read_time(const Json::Value &o, const char *key, KvNetRecordTime &t)
{
    const Json::Value &v = o[key];
    if (!v.isString())
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(v.asCString(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6)
        return false;
    t = KvNetRecordTime{};
    t.year = static_cast<uint16_t>(y);
    t.month = static_cast<uint8_t>(mo);
    t.day = static_cast<uint8_t>(d);
    t.hour = static_cast<uint8_t>(h);
    t.minute = static_cast<uint8_t>(mi);
    t.second = static_cast<uint8_t>(s);
    return true;
}

const uint8_t *new_types(const download_source &src)
{
    return src.entry + (src.form == download_form_old ? old_new_types_offset : new_types_offset);
}

} // namespace

bool download_source_from_copy(const record_copy &copy, int unionFlag, download_source &out)
{
    const size_t size = entry_size_of(unionFlag);
    if (!size)
        return false;
    out = download_source();
    out.channel = copy.channel;
    out.streamType = copy.streamType;
    out.form = unionFlag;
    std::memcpy(out.entry, copy.entry.data(), std::min(size, copy.entry.size()));
    if (unionFlag == download_form_extern)
        out.text = copy.text;
    // The entry's own pointer is never used: the text travels in out.text.
    if (unionFlag == download_form_extern)
        std::memset(out.entry + extern_text_offset, 0, sizeof(const char *));
    return true;
}

bool download_source_for_time(const Json::Value &request, download_source &out)
{
    int64_t channel = 0, streamType = 0, form = 0;
    uint64_t type = 0;
    if (!read_int(request, "channel", channel) || !read_int(request, "streamtype", streamType) ||
        !read_int(request, "union flag", form) || !read_uint(request, "type", type))
        return false;
    if (!entry_size_of(int(form)) || form != int(form))
        return false;
    out = download_source();
    out.channel = static_cast<uint32_t>(channel);
    out.streamType = static_cast<uint32_t>(streamType);
    out.form = int(form);
    write_u32(out.entry + entry_type_offset, static_cast<uint32_t>(type));
    const Json::Value &nt = request["New Type"];
    if (nt.isArray()) {
        uint8_t *p = out.entry + (out.form == download_form_old ? old_new_types_offset : new_types_offset);
        for (Json::ArrayIndex i = 0; i < nt.size() && i < Json::ArrayIndex(new_type_count); ++i) {
            if (!nt[i].isUInt64() && !nt[i].isInt64())
                return false;
            write_u32(p + 4 * i, static_cast<uint32_t>(nt[i].isUInt64() ? nt[i].asUInt64() : nt[i].asInt64()));
        }
    }
    if (out.form == download_form_extern && !request["record type arr"].isNull())
        out.text = kvwrap::write_compact(request["record type arr"]);
    return true;
}

const char *download_status_text(uint32_t code)
{
    switch (code) {
    case 290: return "download close";
    case 291: return "download ok";
    case 292: return "no file";
    case 294: return "storage record file err";
    case 295: return "download percent";
    case 306: return "device playback";
    case 307: return "hdd format";
    case 308: return "not enough bandwidth";
    case 310: return "no authority";
    case 311: return "modify hdd";
    // The network SDK's own code for an answer its table does not name: it
    // goes on asking every second, and the caller may wait for it.
    case KvNetMsgDownloadRecordRefused: return KV_STATUS_DOWNLOAD_REFUSED;
    default: return "unknown error";
    }
}

std::string download_status_json(uint32_t code, uint32_t percent)
{
    Json::Value v(Json::objectValue);
    v["percent"] = Json::UInt(percent);
    v["status"] = download_status_text(code);
    return kvwrap::write_styled(v);
}

// ---------------------------------------------------------------------------

download_record::download_record(CKvDevice *owner, const char *deviceName, void *connection)
    : base_instance(owner, kv_kind_download_record, "download_record", deviceName), connection_(connection)
{
}

download_record::~download_record() { stop(); }

int download_record::start(const char *json, bool byTime, const download_source &src, int64_t size,
                           kv_status_callback cb, kv_download_data_callback dataCb, void *user)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req)) {
        kvwrap::log_line("[%s] call <download_record start> error:kv_parse_json_error\n", deviceName_.c_str());
        return -3;
    }
    std::string fileName, password, exeName;
    int64_t maxSize = 0;
    if (!read_text(req, "file name", fileName) || !read_text(req, "password", password) ||
        !read_text(req, "exe name", exeName) || !read_int(req, "max single file size", maxSize) ||
        maxSize != int32_t(maxSize))
        return -1;
    if (fileName.empty() || !entry_size_of(src.form))
        return -1;
    statusCb_ = cb;
    dataCb_ = dataCb;
    user_ = user;
    const char *text = src.form == download_form_extern && !src.text.empty() ? src.text.c_str() : nullptr;
    // Cut, the path would name another file (and could end in half a letter).
    if (fileName.size() > file_name_max) {
        kvwrap::log_line("[%s] call <download_record start> error:file name longer than %zu bytes\n",
                         deviceName_.c_str(), file_name_max);
        return -1;
    }
    const std::string &name = fileName;

    // Both records are zeroed first; the SDK copies what they point to.
    KvNetDownloadByFileParam fp{};
    KvNetDownloadByTimeParam tp{};
    uint8_t entry[extern_entry_size] = {};
    char names[KvNetDownloadNameSize] = {};
    if (!byTime) {
        std::memcpy(entry, src.entry, sizeof entry);
        if (src.form == download_form_extern)
            std::memcpy(entry + extern_text_offset, &text, sizeof text);
        std::memcpy(names, name.data(), name.size());
        fp.channel = src.channel;
        fp.stream_type = static_cast<uint8_t>(src.streamType & 0xFF);
        fp.list_type = src.form;
        fp.entries = entry;
        fp.names = names;
        fp.count = 1;
        fp.status_callback = &download_record::KvNetDownloadRecordStatusCallbackExFun;
        fp.json_status_callback = &download_record::KvNetDownloadRecordHttpStatusCallbackExFun;
        fp.data_callback = &download_record::KvNetDownloadRecordDataCallbackFun;
        fp.user = this;
        fp.max_file_size_mib = int32_t(maxSize);
        fp.password = password.empty() ? nullptr : password.c_str();
        std::memcpy(fp.record_type_ex, new_types(src), sizeof fp.record_type_ex);
        fp.record_type_arr = text;
        fp.exe_name = exeName.empty() ? nullptr : exeName.c_str();
    } else {
        if (!read_time(req, "begin time", tp.start) || !read_time(req, "end time", tp.end))
            return -1;
        tp.channel = src.channel;
        tp.record_type = read_u32(src.entry + entry_type_offset);
        tp.stream_type = static_cast<uint8_t>(src.streamType & 0xFF);
        std::memcpy(tp.file_name, name.data(), name.size());
        tp.end_marks = 1;
        tp.total_size = static_cast<uint64_t>(size);
        tp.status_callback = &download_record::KvNetDownloadRecordStatusCallbackExFun;
        tp.json_status_callback = &download_record::KvNetDownloadRecordHttpStatusCallbackExFun;
        tp.data_callback = &download_record::KvNetDownloadRecordDataCallbackFun;
        tp.user = this;
        tp.max_file_size_mib = int32_t(maxSize);
        tp.password = password.empty() ? nullptr : password.c_str();
        std::memcpy(tp.record_type_ex, new_types(src), sizeof tp.record_type_ex);
        tp.record_type_arr = text;
        tp.exe_name = exeName.empty() ? nullptr : exeName.c_str();
    }
    channel_ = int32_t(src.channel);
    // Active before the start, so that an early status is not lost.
    set_active(true);
    void *handle = byTime ? KvNetStartDownloadByTime(connection_, &tp) : KvNetStartDownloadByFile(connection_, &fp);
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        download_ = handle;
    }
    if (!handle)
        set_active(false);
    kvwrap::log_line("[%s ch:%d] call <download_record start> result:%s\n", deviceName_.c_str(), channel_,
                     handle ? "success" : "fail");
    return handle ? 0 : -1;
}

int download_record::stop()
{
    void *handle = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (!is_active() && !download_)
            return 0;
    }
    deactivate_locked();
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        handle = download_;
        download_ = nullptr;
    }
    // Waits for the transfer's worker: no callback runs after it returned.
    if (handle)
        KvNetStopDownloadFile(&handle);
    statusCb_ = nullptr;
    user_ = nullptr;
    kvwrap::log_line("[%s ch:%d] call <download_record stop> result:success\n", deviceName_.c_str(), channel_);
    return 0;
}

void download_record::KvNetDownloadRecordStatusCallbackExFun(uint32_t code, uint32_t percent, uint32_t, void *user)
{
    auto *self = static_cast<download_record *>(user);
    if (!self || !self->statusCb_)
        return;
    const std::string text = download_status_json(code, percent);
    self->deliver([&] {
        if (self->statusCb_)
            self->statusCb_(text.c_str(), self->user_);
    });
}

void download_record::KvNetDownloadRecordHttpStatusCallbackExFun(const char *text, void *user)
{
    auto *self = static_cast<download_record *>(user);
    if (!self || !text)
        return;
    self->deliver([&] {
        if (self->statusCb_)
            self->statusCb_(text, self->user_);
    });
}

int download_record::KvNetDownloadRecordDataCallbackFun(const char *data, uint32_t length, void *user)
{
    auto *self = static_cast<download_record *>(user);
    if (!self || !data)
        return 1;
    int result = 1;
    self->deliver([&] {
        if (self->dataCb_)
            result = self->dataCb_(data, length, self->user_);
    });
    return result;
}
