#include "record_download.h"

#include "kv_json.h"
#include "kv_net_log.h"
#include "media_stream_run.h"
#include "private_key.h"
#include "session_conn.h"
#include "stream_api.h"
#include "task_pool.h"

#include "record/BaseRecordFile.h"

#include <json/json.h>
#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>

// On the device HTTP API the stream client reads and fills the handle's
// resume record in a layout of its own; only the open file sits at the same place.
static_assert(sizeof(kv_net_download_resume) == sizeof(KvNetDownloadResumeInfo), "resume record size");
static_assert(offsetof(kv_net_download_resume, record_file) == offsetof(KvNetDownloadResumeInfo, record_file),
              "resume record file slot");

namespace kvnet {

namespace {

constexpr std::size_t entry_size_offset = 0;
constexpr std::size_t entry_start_offset = 4;
constexpr std::size_t entry_end_offset = 12;
constexpr std::size_t entry_record_type_offset = 20;
constexpr std::size_t entry_file_size_offset = 24;
constexpr std::size_t entry_record_id_offset = 28;
constexpr std::size_t entry_disk_event_offset = 32;
constexpr std::size_t entry_type_ex_offset = 48;
constexpr std::size_t entry_old_type_ex_offset = 28;
constexpr std::size_t entry_arr_text_offset = 76;
constexpr std::size_t frame_length_offset = 12;
constexpr std::uint64_t us_per_s = 1000000;
constexpr std::uint64_t mib_bytes = 1048576;
constexpr std::uint32_t percent_full = 100;
constexpr std::uint32_t opened_file_value = 1;
constexpr int seconds_per_day = 86400;
// The JSON status of a download whose stream client did not start, a text
// the stream clients use for a stream that did not open.
constexpr const char *download_stream_not_started = "{\"status\":\"open stream failed\"}";

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::uint32_t now_ms()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

KvNetRecordTime read_time(const std::uint8_t *p)
{
    KvNetRecordTime t{};
    t.year = get_u16(p);
    t.month = p[2];
    t.day = p[3];
    t.hour = p[4];
    t.minute = p[5];
    t.second = p[6];
    t.reserved = p[7];
    return t;
}

void write_time(std::uint8_t *p, const KvNetRecordTime &t)
{
    put_u16(p, t.year);
    p[2] = t.month;
    p[3] = t.day;
    p[4] = t.hour;
    p[5] = t.minute;
    p[6] = t.second;
    p[7] = t.reserved;
}

KvNetRecordTime utc_time(std::uint64_t us)
{
    const std::time_t s = static_cast<std::time_t>(us / us_per_s);
    std::tm tm{};
    gmtime_r(&s, &tm);
    KvNetRecordTime t{};
    t.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    t.month = static_cast<std::uint8_t>(tm.tm_mon + 1);
    t.day = static_cast<std::uint8_t>(tm.tm_mday);
    t.hour = static_cast<std::uint8_t>(tm.tm_hour);
    t.minute = static_cast<std::uint8_t>(tm.tm_min);
    t.second = static_cast<std::uint8_t>(tm.tm_sec);
    return t;
}

std::string time_text(const KvNetRecordTime &t)
{
    char b[64];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return b;
}

const char *stream_type_text(std::uint8_t st)
{
    switch (st) {
    case 0: return "main stream";
    case 1: return "sub stream";
    case 2: return "mobile stream";
    case 6: return "fourth stream";
    default: return "sub stream";
    }
}

} // namespace

int download_time_to_seconds(const KvNetRecordTime &t)
{
    static const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    long long days = 0;
    for (int y = 1970; y < int(t.year); ++y)
        days += leap(y) ? 366 : 365;
    // A month outside 1 to 12 counts at most the whole year.
    const int months = t.month > 12 ? 12 : t.month;
    for (int m = 1; m < months; ++m)
        days += (m == 2 && leap(t.year)) ? 29 : month_days[m - 1];
    if (t.day > 0)
        days += t.day - 1;
    const long long s = days * seconds_per_day + t.hour * 3600LL + t.minute * 60LL + t.second;
    return static_cast<int>(s);
}

std::uint32_t download_refusal_status(std::uint16_t ack)
{
    switch (ack) {
    case 50:
    case 407: return KvNetMsgDownloadRecordNoAuth;
    case 68: return KvNetMsgDownloadRecordNoBandWidth;
    case 322: return KvNetMsgDownloadRecordDevicePlayback;
    case 325: return KvNetMsgDownloadRecordHDDFormat;
    case 360: return KvNetMsgDownloadRecordModifyHdd;
    default: return 0;
    }
}

std::string download_split_path(const std::string &path, std::uint64_t time_us)
{
    const std::size_t dot = path.rfind('.');
    const std::string stem = dot == std::string::npos ? path : path.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    const KvNetRecordTime t = utc_time(time_us + us_per_s / 2);
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "_%04d-%02d-%02d_%02d-%02d-%02d.", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return stem + stamp + ext;
}

std::uint32_t download_percent(bool by_time, std::uint64_t received, std::uint64_t base_size, std::uint64_t frame_us,
                               std::uint64_t start_us, std::uint32_t duration_s)
{
    std::uint64_t p = 0;
    if (!by_time || base_size != 0) {
        if (base_size != 0)
            p = received / base_size >= percent_full ? percent_full : received * percent_full / base_size;
    } else if (frame_us > start_us && duration_s != 0) {
        p = (frame_us - start_us) / us_per_s * percent_full / duration_s;
    }
    return p > percent_full ? percent_full : static_cast<std::uint32_t>(p);
}

Json::Value download_stream_json(const download_stream_request &r, const login_info &info, const std::string &tag)
{
    Json::Value j = stream_client_request(r.id, r.key, info, r.session_index, r.login_type, tag);
    j["version"] = r.version_v0 ? "v0" : "v1";
    j["channel"] = Json::UInt(r.channel);
    j["stream type"] = stream_type_text(r.stream_type);
    const std::uint8_t *e = r.entry;
    j["record type"] = Json::UInt(get_u32(e + entry_record_type_offset));
    j["begin time"] = time_text(read_time(e + entry_start_offset));
    j["end time"] = time_text(read_time(e + entry_end_offset));
    j["request frame count"] = download_request_frames;
    j["file name"] = r.file_name;
    const bool old_form = r.list_type == KvNetDownloadListRecordFile;
    if (r.by_time) {
        j["file size"] = Json::UInt64(r.expected_size);
        j["max single file size"] = r.max_file_size_mib > 0 ? r.max_file_size_mib : 0;
    } else {
        j["file size"] = Json::UInt64(get_u32(e + entry_file_size_offset));
        // The 56-byte form has no identifiers: its bytes there are type values.
        j["disk event id"] = Json::UInt(old_form ? 0 : get_u32(e + entry_disk_event_offset));
        j["record id"] = Json::UInt(old_form ? 0 : get_u32(e + entry_record_id_offset));
    }
    j["password"] = r.password;
    if (!r.exe_name.empty())
        j["exe name"] = r.exe_name;
    Json::Value ex(Json::arrayValue);
    const std::size_t ex_offset = old_form ? entry_old_type_ex_offset : entry_type_ex_offset;
    for (int i = 0; i < 4; ++i)
        ex.append(Json::UInt(get_u32(e + ex_offset + 4 * i)));
    j["record_type_ex"] = ex;
    Json::Value arr;
    if (!r.record_type_arr.empty() && parse_json(r.record_type_arr, arr))
        j["record_type_arr"] = arr;
    return j;
}

// ---------------------------------------------------------------------------

DevDownloadRecordImpl::DevDownloadRecordImpl(DevConnection *connection, KvNetDownloadResumeInfo *resume)
    : connection_(connection), tag_(connection ? connection->log_tag() : std::string()),
      key_(std::make_shared<GetPrivateKey>(connection)), resume_(resume)
{
    key_->set_status_sink([this](std::uint32_t, const std::string &json) { json_status(json.c_str()); });
}

DevDownloadRecordImpl::~DevDownloadRecordImpl()
{
    Stop(0);
    key_->set_status_sink(nullptr);
    key_->stop();
    close_file();
    std::lock_guard<std::mutex> lock(socket_mutex_);
    socket_.reset();
}

void DevDownloadRecordImpl::begin_start(bool resume)
{
    budget_ = download_retry_budget;
    empty_opens_ = 0;
    refusal_told_ = false;
    running_ = false;
    done_.reset();
    resume_flag_ = resume;
}

bool DevDownloadRecordImpl::queue_worker()
{
    running_ = true;
    key_->set_channel(int(channel_));
    finished_.reset();
    worker_started_ = true;
    if (task_add([](void *s) { DownloadRecordRecvFiles(s); }, this) != 0) {
        worker_started_ = false;
        running_ = false;
        return false;
    }
    return true;
}

template <class Param> void DevDownloadRecordImpl::take_common(const Param *p)
{
    channel_ = p->channel;
    stream_type_ = p->stream_type;
    request_word_ = p->request_word;
    status_callback_ = p->status_callback;
    json_status_callback_ = p->json_status_callback;
    data_callback_ = p->data_callback;
    user_ = p->user;
    size_limit_mib_ = p->max_file_size_mib;
    size_limit_ = p->max_file_size_mib > 0 ? std::uint64_t(p->max_file_size_mib) * mib_bytes : UINT64_MAX;
    password_ = p->password ? p->password : "";
    exe_name_ = p->exe_name ? p->exe_name : "";
    extra_text_ = p->extra_text ? p->extra_text : "";
    has_backup_ = p->backup_info != nullptr;
    if (has_backup_)
        std::memcpy(backup_, p->backup_info, sizeof backup_);
}

bool DevDownloadRecordImpl::StartByFile(const KvNetDownloadByFileParam *p, bool resume)
{
    begin_start(resume);
    if (!p || !p->entries || !p->names || p->count <= 0)
        return false;
    const std::size_t n = std::size_t(p->count);
    const auto *src = static_cast<const std::uint8_t *>(p->entries);
    switch (p->list_type) {
    case KvNetDownloadListRecordFile:
        m_record_rsp.assign(src, src + n * record_file_entry_size);
        break;
    case KvNetDownloadListRecordFileEx:
        m_record_rsp_new.assign(src, src + n * record_file_ex_entry_size);
        break;
    case KvNetDownloadListRecordFileArr:
        m_record_rsp_extern.assign(src, src + n * record_file_arr_entry_size);
        m_record_rsp_new.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t *e = src + i * record_file_arr_entry_size;
            m_record_rsp_new.insert(m_record_rsp_new.end(), e, e + record_file_ex_entry_size);
        }
        break;
    default:
        return false;
    }
    list_type_ = p->list_type;
    m_record_info.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const char *slot = p->names + i * KvNetDownloadNameSize;
        m_record_info.emplace_back(slot, strnlen(slot, KvNetDownloadNameSize));
    }
    take_common(p);
    // The extern form carries its record type text in each entry.
    record_type_arr_.clear();
    if (list_type_ == KvNetDownloadListRecordFileArr) {
        const char *text = nullptr;
        std::memcpy(&text, m_record_rsp_extern.data() + entry_arr_text_offset, sizeof text);
        record_type_arr_ = text ? text : "";
    }
    by_time_ = false;
    log_status(log_info, log_cat_important, "[%s ch:%d this:%p] user call start download by file, count:%d\n", tag(),
               int(channel_), static_cast<void *>(this), p->count);
    return queue_worker();
}

bool DevDownloadRecordImpl::StartByTime(const KvNetDownloadByTimeParam *p, bool resume)
{
    begin_start(resume);
    if (!p)
        return false;
    record_type_arr_ = p->record_type_arr ? p->record_type_arr : "";
    list_type_ = p->record_type_arr ? KvNetDownloadListRecordFileArr : KvNetDownloadListRecordFileEx;
    end_marks_ = p->end_marks;
    expected_size_ = p->total_size;

    std::uint8_t e[record_file_arr_entry_size] = {};
    put_u32(e + entry_size_offset, record_file_ex_entry_size);
    write_time(e + entry_start_offset, p->start);
    write_time(e + entry_end_offset, p->end);
    put_u32(e + entry_record_type_offset, p->record_type);
    put_u32(e + entry_file_size_offset, 0);
    put_u32(e + entry_record_id_offset, UINT32_MAX);
    put_u32(e + entry_disk_event_offset, UINT32_MAX);
    for (int i = 0; i < 4; ++i)
        put_u32(e + entry_type_ex_offset + 4 * i, p->record_type_ex[i]);
    m_record_rsp_new.assign(e, e + record_file_ex_entry_size);
    if (list_type_ == KvNetDownloadListRecordFileArr) {
        put_u32(e + entry_size_offset, record_file_arr_entry_size);
        const char *text = record_type_arr_.c_str();
        std::memcpy(e + entry_arr_text_offset, &text, sizeof text);
        m_record_rsp_extern.assign(e, e + record_file_arr_entry_size);
    }
    const int begin_s = download_time_to_seconds(p->start);
    const int end_s = download_time_to_seconds(p->end);
    duration_s_ = end_s > begin_s ? std::uint32_t(end_s - begin_s) : 0;
    end_limit_us_ = (std::uint64_t(std::uint32_t(end_s)) + download_end_slack_s) * us_per_s;
    m_record_info.assign(1, std::string(p->file_name, strnlen(p->file_name, sizeof p->file_name)));

    take_common(p);
    by_time_ = true;
    log_status(log_info, log_cat_important, "[%s ch:%d this:%p] user call start download by time, %s --- %s\n", tag(),
               int(channel_), static_cast<void *>(this), time_text(p->start).c_str(), time_text(p->end).c_str());
    return queue_worker();
}

void DevDownloadRecordImpl::Stop(int reason)
{
    pause_reason_ = reason;
    if (running_.exchange(false)) {
        stop_event_.set();
        key_->stop();
        {
            std::lock_guard<std::mutex> lock(socket_mutex_);
            if (socket_)
                socket_->KillSocket(__LINE__);
        }
        if (!connection_->logged_in())
            done_.set();
    }
    // Also after the worker ended by itself: its end step may still be
    // closing the file, and the session must outlive it.
    if (worker_started_)
        finished_.wait(-1);
}

int DevDownloadRecordImpl::DownloadRecordRecvFiles(void *session)
{
    static_cast<DevDownloadRecordImpl *>(session)->run();
    return 0;
}

void DevDownloadRecordImpl::report(std::uint32_t code, std::uint32_t value)
{
    report_at(code, value, std::uint32_t(index_));
}

void DevDownloadRecordImpl::report_at(std::uint32_t code, std::uint32_t value, std::uint32_t index)
{
    if (gEnableDownloadRecordStatus)
        log_net_error("%s ch:%d download=%p code:%u value:%u index:%u\n", tag(), int(channel_),
                      static_cast<void *>(this), code, value, index);
    if (status_callback_)
        status_callback_(code, value, index, user_);
}

void DevDownloadRecordImpl::json_status(const char *text)
{
    if (json_status_callback_ && text)
        json_status_callback_(text, user_);
}

bool DevDownloadRecordImpl::close_file()
{
    if (!file_)
        return true;
    const bool whole = file_->Close() == 0;
    file_.reset();
    return whole;
}

DevDownloadRecordImpl::attempt_end DevDownloadRecordImpl::file_failed()
{
    if (!file_failed_) {
        file_failed_ = true;
        report(KvNetMsgDownloadRecordFileErr, 0);
    }
    budget_ = 0;
    return attempt_end::end_worker;
}

std::size_t DevDownloadRecordImpl::entry_count() const { return m_record_info.size(); }

std::size_t DevDownloadRecordImpl::entry_size_of_list() const
{
    return list_type_ == KvNetDownloadListRecordFile ? record_file_entry_size : record_file_ex_entry_size;
}

std::uint8_t *DevDownloadRecordImpl::entry_at(int list_type, int index)
{
    std::vector<std::uint8_t> *list = &m_record_rsp_new;
    std::size_t size = record_file_ex_entry_size;
    if (list_type == KvNetDownloadListRecordFile) {
        list = &m_record_rsp;
        size = record_file_entry_size;
    } else if (list_type == KvNetDownloadListRecordFileArr) {
        list = &m_record_rsp_extern;
        size = record_file_arr_entry_size;
    }
    const std::size_t at = std::size_t(index) * size;
    if (index < 0 || at + size > list->size())
        return nullptr;
    return list->data() + at;
}

void DevDownloadRecordImpl::run()
{
    const bool media = connection_->IsMediaConnection();
    if (resume_flag_ && media) {
        KvNetDownloadResumeInfo &r = *resume_;
        file_.reset(static_cast<CBaseRecordFile *>(r.record_file));
        r.record_file = nullptr;
        index_ = r.index;
        received_ = r.received_bytes;
        entry_size_ = r.entry_size < 0 ? 0 : std::uint64_t(r.entry_size);
        written_ = r.written_bytes;
        progress_start_us_ = r.progress_start_us;
        duration_s_ = r.duration_s;
        expected_size_ = r.expected_size;
        last_percent_ = r.last_percent;
        last_report_ms_ = r.last_report_ms;
        started_ = r.last_time_us == 0;
    } else {
        // Nothing is open at a start that is no resume.
        close_file();
        index_ = 0;
        received_ = 0;
        entry_size_ = 0;
        written_ = 0;
        progress_start_us_ = 0;
        last_percent_ = 0;
        last_report_ms_ = now_ms();
        started_ = true;
    }
    split_pending_ = false;
    file_failed_ = false;
    refused_frame_ = false;
    http_file_failed_ = false;

    while (running_ && budget_ > 0) {
        {
            std::lock_guard<std::mutex> lock(socket_mutex_);
            if (socket_)
                socket_->CloseSocket(__LINE__);
        }
        bool ended = false;
        while (!connection_->login_event().is_set()) {
            if (done_.wait(scaled(login_wait_slice_ms)) || !running_) {
                ended = true;
                break;
            }
        }
        if (ended || !connection_->logged_in() || !running_)
            break;
        const attempt_end r = connection_->IsMediaConnection() ? media_attempt() : http_attempt();
        if (r == attempt_end::end_worker)
            break;
        key_->unregister_p2p_mode_listen(this);
        last_p2p_mode_ = no_p2p_mode;
    }

    void *client = nullptr;
    {
        std::lock_guard<std::mutex> lock(stream_mutex_);
        client = client_;
        client_ = nullptr;
    }
    if (client) {
        if (pause_reason_ == 1) {
            kv_net_download_resume back{};
            std::memcpy(&back, resume_, sizeof back);
            kv_net_stop_download_by_pause(client, &back);
            std::memcpy(resume_, &back, sizeof back);
        } else {
            kv_net_stop_download(client);
        }
        // The stream client wrote the file and closed it itself.
        close_file();
    } else if (pause_reason_ == 1 && media) {
        KvNetDownloadResumeInfo &r = *resume_;
        r.record_file = file_.release();
        r.index = index_;
        r.received_bytes = received_;
        r.entry_size = static_cast<std::int32_t>(entry_size_);
        r.written_bytes = written_;
        r.progress_start_us = progress_start_us_;
        r.duration_s = duration_s_;
        r.expected_size = expected_size_;
        r.last_percent = last_percent_;
        r.last_report_ms = last_report_ms_;
    } else if (!close_file() && running_) {
        // The worker ended without a stop (the device closed the link too
        // often, the connection logged out): a file it could not finish is
        // still told. After a stop the caller has left.
        file_failed();
    }
    {
        std::lock_guard<std::mutex> lock(socket_mutex_);
        if (socket_)
            socket_->CloseSocket(__LINE__);
    }
    key_->unregister_p2p_mode_listen(this);
    log_status(log_info, log_cat_important, "[%s ch:%d this:%p] download worker ended\n", tag(), int(channel_),
               static_cast<void *>(this));
    done_.set();
    finished_.set();
}

DevDownloadRecordImpl::attempt_end DevDownloadRecordImpl::media_attempt()
{
    const std::size_t count = entry_count();
    if (index_ < 0 || std::size_t(index_) >= count) {
        budget_ = 0;
        return attempt_end::end_worker;
    }
    // A reconnect or a resume asks again from the last stored key frame.
    if (resume_->last_key_time_us != 0) {
        const KvNetRecordTime t = utc_time(resume_->last_key_time_us);
        KvNetRecordTime w = read_time(entry_at(list_type_ == KvNetDownloadListRecordFileArr
                                                   ? KvNetDownloadListRecordFileEx
                                                   : list_type_,
                                               index_) +
                                      entry_start_offset);
        w.year = t.year;
        w.month = t.month;
        w.day = t.day;
        w.hour = t.hour;
        w.minute = t.minute;
        w.second = t.second;
        if (list_type_ == KvNetDownloadListRecordFileArr) {
            write_time(entry_at(KvNetDownloadListRecordFileArr, index_) + entry_start_offset, w);
            write_time(entry_at(KvNetDownloadListRecordFileEx, index_) + entry_start_offset, w);
        } else {
            write_time(entry_at(list_type_, index_) + entry_start_offset, w);
        }
    }
    const login_info info = connection_->Info();
    const std::size_t esize = entry_size_of_list();
    const std::size_t rest = count - std::size_t(index_);
    std::vector<std::uint8_t> payload(download_request_head_size + rest * esize, 0);
    put_u32(payload.data(), download_request_head_size);
    put_u32(payload.data() + 4, info.login_value);
    put_u32(payload.data() + 8, channel_);
    payload[12] = stream_type_;
    payload[13] = (!by_time_ && list_type_ == KvNetDownloadListRecordFileEx) ? 1 : 0;
    put_u32(payload.data() + 20, request_word_);
    const std::vector<std::uint8_t> &list = list_type_ == KvNetDownloadListRecordFile ? m_record_rsp : m_record_rsp_new;
    std::memcpy(payload.data() + download_request_head_size, list.data() + std::size_t(index_) * esize, rest * esize);

    MsgHeadWrap h;
    h.flags = info.head_flags & flags_coding_mask;
    h.reserved = by_time_ ? 1 : 0;
    h.ack = 0;
    h.main = main_download_request;
    h.sub = 0;
    h.size = static_cast<std::uint32_t>(payload.size());
    h.seq = next_stream_msg_seq();

    KvSyncSocketWrapper *sock = nullptr;
    {
        std::lock_guard<std::mutex> lock(socket_mutex_);
        if (!running_)
            return attempt_end::end_worker;
        socket_ = std::make_unique<KvSyncSocketWrapper>(connection_, "download");
        if (socket_->Socket(info.ip.c_str(), static_cast<std::uint16_t>(info.port), tag(), true))
            sock = socket_.get();
    }
    bool answered = false;
    MsgBuf answer;
    if (sock && sock->SetSendTimeout(scaled(download_send_timeout_ms)) &&
        sock->SetRecvTimeout(scaled(download_recv_timeout_ms)) &&
        sock->SetSockOpt(SO_RCVBUF, download_rcvbuf_bytes, SOL_SOCKET) &&
        sock->ConnectTimeout(scaled(download_connect_timeout_ms)) && connection_->login_event().is_set()) {
        char dbg[64];
        std::snprintf(dbg, sizeof dbg, "[stream] download_ch_%d", int(channel_));
        answered = sock->SendAndRecvMsg(h, payload.data(), answer, true,
                                        connection_login_type(connection_) == kv_route_login_type, dbg);
    }
    const bool matches = answered && answer.head.main == h.main && answer.head.sub == h.sub && answer.head.seq == h.seq;
    if (matches && answer.head.ack != 0) {
        const std::uint32_t code = download_refusal_status(answer.head.ack);
        if (code != 0) {
            log_status(log_warn, log_cat_important, "[%s ch:%d this:%p] download refused, ack:%u\n", tag(),
                       int(channel_), static_cast<void *>(this), unsigned(answer.head.ack));
            report(code, 0);
            running_ = false;
            return attempt_end::end_worker;
        }
        // Fault change: a refusal the table does not name was asked again
        // every second for as long as the download ran, and the caller saw a
        // download that never moved. It is said once (the attempts go on).
        if (!refusal_told_) {
            refusal_told_ = true;
            log_status(log_warn, log_cat_important, "[%s ch:%d this:%p] download refused, unknown ack:%u\n", tag(),
                       int(channel_), static_cast<void *>(this), unsigned(answer.head.ack));
            report(KvNetMsgDownloadRecordRefused, 0);
        }
    }
    if (matches && answer.head.ack == 0)
        refusal_told_ = false;
    if (!matches || answer.head.ack != 0) {
        if (!running_)
            return attempt_end::end_worker;
        stop_event_.wait(scaled(download_retry_pause_ms));
        return attempt_end::next;
    }
    const std::uint64_t before = progress_marks_;
    const attempt_end r = receive(sock);
    if (r == attempt_end::end_worker || !running_ || !connection_->login_event().is_set())
        return r;
    if (progress_marks_ != before) {
        empty_opens_ = 0;
        return r;
    }
    // Fault change: the device accepts the request but gives nothing new;
    // asking again without end would loop and the download never ends: it
    // fails after a few such requests, keeping what was written.
    if (++empty_opens_ < download_max_empty_opens)
        return r;
    log_status(log_warn, log_cat_important, "[%s ch:%d this:%p] %d requests in a row without a frame, download ends\n",
               tag(), int(channel_), static_cast<void *>(this), empty_opens_);
    report(KvNetMsgDownloadRecordNoFile, 0);
    budget_ = 0;
    return attempt_end::end_worker;
}

DevDownloadRecordImpl::attempt_end DevDownloadRecordImpl::receive(KvSyncSocketWrapper *sock)
{
    // The device starts again at the last stored key frame: what the file
    // already holds is skipped, as after a pause, so that a reconnect writes
    // no frame twice.
    started_ = resume_->last_time_us == 0;
    if (!by_time_) {
        const std::uint8_t *e = entry_at(list_type_, index_);
        entry_size_ = e ? get_u32(e + entry_file_size_offset) : 0;
    }
    const bool frame_form = connection_->Info().encrypt_mode == std::uint32_t(mode_srp_gcm);
    bool printed = false;
    FrameBuf fb;
    PackBuf pack;
    for (;;) {
        bool ok = false;
        bool mark = false;
        bool have_frame = false;
        if (frame_form) {
            std::uint16_t inner = 0;
            std::uint32_t encrypted = 0;
            ok = sock->RecvFrameV1(fb, &inner, &encrypted);
            if (ok && inner == download_end_mark) {
                mark = true;
            } else if (ok && inner == 0) {
                have_frame = true;
                if (!printed) {
                    printed = true;
                    std::printf("[%s ch:%d this:%p] [normal]download_ch_%d, recv encrypt_frame:%d\n", tag(),
                                int(channel_), static_cast<void *>(this), int(channel_), encrypted ? 1 : 0);
                }
            }
        } else {
            ok = sock->RecvPack(pack);
            if (ok) {
                if (pack.head.PackType == download_end_mark)
                    mark = true;
                else if (pack.head.PackType == 0)
                    have_frame = fb.addPack(pack, true);
            }
        }
        if (!ok) {
            if (sock->last_recv_errno() == 0)
                --budget_;
            return attempt_end::next;
        }
        attempt_end r = attempt_end::next;
        bool go_on = true;
        if (mark) {
            r = end_mark();
            go_on = r == attempt_end::next;
        } else if (have_frame) {
            r = frame(fb.frame(), fb.frame_length());
            go_on = r == attempt_end::next;
        }
        if (!go_on)
            return r;
        if (!running_ || !connection_->login_event().is_set())
            return attempt_end::next;
    }
}

DevDownloadRecordImpl::attempt_end DevDownloadRecordImpl::end_mark()
{
    ++progress_marks_;
    if (!by_time_) {
        // The whole file is on disk only now: its 100 comes after the close,
        // and a file whose last data or index did not fit is no file ended.
        if (!close_file())
            return file_failed();
        if (entry_size_ != 0 && last_percent_ != percent_full) {
            report(KvNetMsgDownloadRecordPercent, percent_full);
            last_percent_ = percent_full;
        }
        report(KvNetMsgDownloadRecordFileEnd, 0);
        ++index_;
        if (std::size_t(index_) >= entry_count()) {
            report_at(KvNetMsgDownloadRecordFinished, 0, 0);
            budget_ = 0;
            return attempt_end::end_worker;
        }
        const std::uint8_t *e = entry_at(list_type_, index_);
        entry_size_ = e ? get_u32(e + entry_file_size_offset) : 0;
        // The last stored frame belongs to the finished file: a reconnect or a
        // resume asks the next entry from its own start and skips nothing.
        resume_->last_type = 0;
        resume_->last_key_time_us = 0;
        resume_->last_time_us = 0;
        resume_->last_number = 0;
        received_ = 0;
        written_ = 0;
        progress_start_us_ = 0;
        split_pending_ = false;
        return attempt_end::next;
    }
    const std::uint32_t marks = end_marks_;
    if (end_marks_ > 0)
        --end_marks_;
    if (marks <= 1) {
        if (!close_file())
            return file_failed();
        report_at(KvNetMsgDownloadRecordFinished, 0, 0);
        budget_ = 0;
        return attempt_end::end_worker;
    }
    progress_start_us_ = 0;
    return attempt_end::next;
}

DevDownloadRecordImpl::attempt_end DevDownloadRecordImpl::frame(std::uint8_t *f, std::size_t length)
{
    // The device's head must describe exactly the bytes that arrived.
    if (!has_frame_magic(f, length) || std::uint64_t(frame_head_size) + get_u32(f + frame_length_offset) != length) {
        if (gEnableDownloadRecordStatus)
            log_net_error("%s ch:%d download=%p frame of %zu bytes with a wrong head dropped\n", tag(), int(channel_),
                          static_cast<void *>(this), length);
        return attempt_end::next;
    }
    const std::uint8_t type = frame_type(f);
    const std::uint32_t number = frame_number(f);
    const std::uint64_t t = frame_time_us(f);
    const auto len = static_cast<std::uint32_t>(length);

    if (!started_) {
        const bool video = type == 'I' || type == 'P' || type == 'V';
        if (!video || number <= resume_->last_number || t <= resume_->last_key_time_us)
            return attempt_end::next;
        started_ = true;
    }
    ++progress_marks_;
    if (type != 'A') {
        resume_->last_type = type;
        resume_->last_time_us = t;
        resume_->last_number = number;
        if (type != 'P')
            resume_->last_key_time_us = t;
    }
    const bool store = !data_callback_ || data_callback_(reinterpret_cast<const char *>(f), len, user_) != 0;
    if (store) {
        if (file_ && type == 'I' && written_ > size_limit_) {
            // The span the ended file kept goes with the notice of the split.
            // A part that could not be finished ends the download there: the
            // notice of it names that part, the last one written.
            const bool whole = file_->Close() == 0;
            split_start_us_ = 0;
            split_end_us_ = 0;
            file_->GetTimeRange(split_start_us_, split_end_us_);
            file_.reset();
            if (!whole)
                return file_failed();
            split_ended_ = file_path_;
            split_pending_ = true;
        }
        if (!file_) {
            const std::string &out = m_record_info[std::size_t(index_)];
            if (!CBaseRecordFile::ExtensionOf(out.c_str()))
                return file_failed();
            const bool split = split_pending_;
            const std::string path = split ? download_split_path(out, t) : out;
            file_ = CBaseRecordFile::CreateForPath(path.c_str());
            if (!file_ || file_->Open(path.c_str(), false, password_.empty() ? nullptr : password_.c_str(), false,
                                      has_backup_ ? backup_ : nullptr, false, 0,
                                      exe_name_.empty() ? nullptr : exe_name_.c_str(), 0) != 0) {
                file_.reset();
                log_status(log_err, log_cat_important, "[%s ch:%d this:%p] record file does not open\n", tag(),
                           int(channel_), static_cast<void *>(this));
                return file_failed();
            }
            split_pending_ = false;
            file_path_ = path;
            if (split) {
                written_ = 0;
                CBaseRecordFile::ReportSplit(
                    {out.c_str(), split_ended_.c_str(), path.c_str(), split_start_us_, split_end_us_});
            } else {
                report(KvNetMsgDownloadRecordPercent, opened_file_value);
            }
        }
        int size = static_cast<int>(len);
        if (file_->WriteFrame(f, size) < 0)
            return file_failed();
    }
    if (progress_start_us_ == 0)
        progress_start_us_ = t;
    received_ += len;
    std::uint32_t percent = download_percent(by_time_, received_, by_time_ ? expected_size_ : entry_size_, t,
                                             progress_start_us_, duration_s_);
    // A file stays below 100 while it is written: a caller ends its task at
    // 100, and a listed size smaller than what the device sends would
    // otherwise stop the download before its last frames.
    if (!by_time_ && percent >= percent_full)
        percent = percent_full - 1;
    const std::uint32_t now = now_ms();
    if (percent != last_percent_ && now - last_report_ms_ > std::uint32_t(scaled(download_report_interval_ms))) {
        report(KvNetMsgDownloadRecordPercent, percent);
        last_percent_ = percent;
        last_report_ms_ = now;
    }
    written_ += len;
    if (by_time_ && (type == 'V' || type == 'I') && t > end_limit_us_) {
        end_marks_ = 1;
        return end_mark();
    }
    return attempt_end::next;
}

DevDownloadRecordImpl::attempt_end DevDownloadRecordImpl::http_attempt()
{
    std::string id, key;
    bool version_flag = false;
    int login_type = 0;
    if (!key_->get_private_key(id, key, version_flag, login_type))
        return running_ ? attempt_end::next : attempt_end::end_worker;
    const std::uint32_t index = begin_stream_run(stream_mutex_, session_index_, stream_running_);
    const login_info info = connection_->Info();
    void *client = nullptr;
    {
        std::lock_guard<std::mutex> lock(stream_mutex_);
        client = client_;
    }
    if (client) {
        const Json::Value j = stream_client_request(id, key, info, index, login_type, tag_);
        const std::string text = Json::writeString(Json::StreamWriterBuilder(), j);
        if (kv_net_update_session_info(client, text.c_str()) != 0) {
            // The client did not take the new session: nothing runs to wait for.
            stream_running_ = false;
            stop_event_.wait(scaled(download_retry_pause_ms));
        }
    } else {
        // The stream client downloads exactly one entry into one file.
        download_stream_request r;
        r.id = id;
        r.key = key;
        r.version_v0 = version_flag;
        r.login_type = login_type;
        r.session_index = index;
        r.channel = channel_;
        r.stream_type = stream_type_;
        r.list_type = list_type_;
        r.entry = entry_at(list_type_ == KvNetDownloadListRecordFileArr ? KvNetDownloadListRecordFileEx : list_type_, 0);
        r.file_name = m_record_info.empty() ? std::string() : m_record_info[0];
        r.by_time = by_time_;
        r.expected_size = expected_size_;
        r.max_file_size_mib = size_limit_mib_;
        r.password = password_;
        r.exe_name = exe_name_;
        r.record_type_arr = record_type_arr_;
        const std::string text = Json::writeString(Json::StreamWriterBuilder(), download_stream_json(r, info, tag_));
        kv_net_download_resume carried{};
        if (resume_flag_)
            std::memcpy(&carried, resume_, sizeof carried);
        kv_net_download_start_param p{};
        p.json = text.c_str();
        p.status_cb = &DevDownloadRecordImpl::http_status_callback_fun;
        p.data_cb = &DevDownloadRecordImpl::http_data_callback_fun;
        p.user = this;
        p.resume = resume_flag_ ? &carried : nullptr;
        (void)extra_text_; // the stream client of this SDK takes no extra text
        client = by_time_ ? kv_net_start_download_by_time(&p) : kv_net_start_download_by_file(&p);
        // The client owns a handed-over file from now on (also when it refused
        // to start: it destroyed the file then).
        resume_->record_file = nullptr;
        {
            std::lock_guard<std::mutex> lock(stream_mutex_);
            client_ = client;
        }
        if (!client) {
            // No file was touched: the stream to the device did not open,
            // and the caller is told so, not that a file could not be written.
            stream_running_ = false;
            log_status(log_err, log_cat_important, "[%s ch:%d this:%p] download stream client does not start\n", tag(),
                       int(channel_), static_cast<void *>(this));
            json_status(download_stream_not_started);
            budget_ = 0;
            return attempt_end::end_worker;
        }
    }
    wait_stream_run(stop_event_, stream_running_, connection_);
    return running_ ? attempt_end::next : attempt_end::end_worker;
}

void DevDownloadRecordImpl::http_file_failed()
{
    if (http_file_failed_.exchange(true))
        return;
    report(KvNetMsgDownloadRecordFileErr, 0);
    // The download ends here, as on the media port: the worker wakes and
    // stops the client.
    running_ = false;
    stop_event_.set();
}

void DevDownloadRecordImpl::http_status_callback_fun(const char *text, void *session)
{
    auto *self = static_cast<DevDownloadRecordImpl *>(session);
    Json::Value v;
    if (!self || !text || !parse_json(text, v) || !v.isObject())
        return;
    const std::string status = jtext(v, "status");
    // The stream client's texts of a frame it could not write, and of a file
    // it could not finish at the end. A frame the caller's frame callback
    // refused is reported the same way, and is no failure.
    if (status == "write frame failed" || status == "write frame unknown error" || status == "encrypt frame failed" ||
        status == "need input password") {
        if (!self->refused_frame_.exchange(false))
            self->http_file_failed();
    }
    if (status == "network closed")
        end_stream_run(v, self->stream_mutex_, self->session_index_, self->stream_running_);
    if (v.isMember("local_tcp_port")) {
        self->key_->register_p2p_mode_listen(self, static_cast<std::uint16_t>(juint(v, "local_tcp_port")),
                                             class_download);
        return;
    }
    if (gEnableDownloadRecordStatus)
        log_net_error("%s ch:%d download=%p %s\n", self->tag(), int(self->channel_), session, text);
    if (!self->json_status_callback_)
        return;
    // The download stream client of this SDK ends a file with "file net end",
    // after it closed the file; a file it could not write or finish is no
    // download that ended well.
    if (status == "file play end" || status == "file net end") {
        if (self->http_file_failed_)
            return;
        self->json_status_callback_("{\"status\":\"download ok\"}", self->user_);
        self->json_status_callback_("{\"status\":\"download close\"}", self->user_);
        return;
    }
    self->json_status_callback_(text, self->user_);
}

int DevDownloadRecordImpl::http_data_callback_fun(const char *frame, int length, void *session, char)
{
    auto *self = static_cast<DevDownloadRecordImpl *>(session);
    if (!self || !self->data_callback_)
        return 1;
    const int stored = self->data_callback_(frame, static_cast<std::uint32_t>(length < 0 ? 0 : length), self->user_);
    if (stored == 0)
        self->refused_frame_ = true;
    return stored;
}

// ---------------------------------------------------------------------------

DevDownloadRecordWrapper::DevDownloadRecordWrapper(DevConnection *connection) : connection_(connection) {}

DevDownloadRecordWrapper::~DevDownloadRecordWrapper()
{
    session_.reset();
    if (resume_.record_file) {
        auto *f = static_cast<CBaseRecordFile *>(resume_.record_file);
        resume_.record_file = nullptr;
        f->Close();
        delete f;
    }
}

void DevDownloadRecordWrapper::copy_texts(const char *password, const char *exe_name, const char *record_type_arr,
                                          const char *extra_text, const void *backup_info)
{
    has_password_ = password != nullptr;
    password_ = password ? password : "";
    has_exe_name_ = exe_name != nullptr;
    exe_name_ = exe_name ? exe_name : "";
    has_record_type_arr_ = record_type_arr != nullptr;
    record_type_arr_ = record_type_arr ? record_type_arr : "";
    has_extra_text_ = extra_text != nullptr;
    extra_text_ = extra_text ? extra_text : "";
    if (backup_info) {
        backup_.reset(new std::uint8_t[KvNetDownloadBackupInfoSize]);
        std::memcpy(backup_.get(), backup_info, KvNetDownloadBackupInfoSize);
    }
}

bool DevDownloadRecordWrapper::CopyByFile(const KvNetDownloadByFileParam &p)
{
    if (!p.entries || !p.names || p.count <= 0)
        return false;
    std::size_t esize = 0;
    switch (p.list_type) {
    case KvNetDownloadListRecordFile: esize = record_file_entry_size; break;
    case KvNetDownloadListRecordFileEx: esize = record_file_ex_entry_size; break;
    case KvNetDownloadListRecordFileArr: esize = record_file_arr_entry_size; break;
    default: return false;
    }
    by_file_ = true;
    file_param_ = p;
    const std::size_t n = std::size_t(p.count);
    const auto *e = static_cast<const std::uint8_t *>(p.entries);
    entries_.assign(e, e + n * esize);
    names_.assign(p.names, p.names + n * KvNetDownloadNameSize);
    // Each extern entry points to its record type text: the handle keeps its
    // own copies, since a resume reads them long after the start returned.
    entry_texts_.assign(p.list_type == KvNetDownloadListRecordFileArr ? n : 0, std::string());
    std::vector<bool> has_text(entry_texts_.size(), false);
    for (std::size_t i = 0; i < entry_texts_.size(); ++i) {
        const char *text = nullptr;
        std::memcpy(&text, entries_.data() + i * esize + entry_arr_text_offset, sizeof text);
        has_text[i] = text != nullptr;
        entry_texts_[i] = text ? text : "";
    }
    for (std::size_t i = 0; i < entry_texts_.size(); ++i) {
        const char *own = has_text[i] ? entry_texts_[i].c_str() : nullptr;
        std::memcpy(entries_.data() + i * esize + entry_arr_text_offset, &own, sizeof own);
    }
    copy_texts(p.password, p.exe_name, p.record_type_arr, p.extra_text, p.backup_info);
    fix_pointers();
    return true;
}

void DevDownloadRecordWrapper::CopyByTime(const KvNetDownloadByTimeParam &p)
{
    by_file_ = false;
    time_param_ = p;
    time_param_.file_name[sizeof time_param_.file_name - 1] = '\0';
    copy_texts(p.password, p.exe_name, p.record_type_arr, p.extra_text, p.backup_info);
    fix_pointers();
}

void DevDownloadRecordWrapper::fix_pointers()
{
    auto text = [](bool has, const std::string &s) { return has ? s.c_str() : nullptr; };
    if (by_file_) {
        file_param_.entries = entries_.data();
        file_param_.names = names_.data();
        file_param_.password = text(has_password_, password_);
        file_param_.exe_name = text(has_exe_name_, exe_name_);
        file_param_.record_type_arr = text(has_record_type_arr_, record_type_arr_);
        file_param_.extra_text = text(has_extra_text_, extra_text_);
        file_param_.backup_info = backup_.get();
    } else {
        time_param_.password = text(has_password_, password_);
        time_param_.exe_name = text(has_exe_name_, exe_name_);
        time_param_.record_type_arr = text(has_record_type_arr_, record_type_arr_);
        time_param_.extra_text = text(has_extra_text_, extra_text_);
        time_param_.backup_info = backup_.get();
    }
}

bool DevDownloadRecordWrapper::Start(bool resume)
{
    session_.reset();
    auto s = std::make_unique<DevDownloadRecordImpl>(connection_, &resume_);
    const bool ok = by_file_ ? s->StartByFile(&file_param_, resume) : s->StartByTime(&time_param_, resume);
    if (!ok)
        return false;
    session_ = std::move(s);
    return true;
}

void DevDownloadRecordWrapper::Stop(int reason)
{
    if (!session_)
        return;
    session_->Stop(reason);
    session_.reset();
}

} // namespace kvnet

using kvnet::DevConnection;
using kvnet::DevDownloadRecordWrapper;

extern "C" {

void *KvNetStartDownloadByFile(void *connection, const KvNetDownloadByFileParam *param)
{
    if (!connection || !param)
        return nullptr;
    auto w = std::make_unique<DevDownloadRecordWrapper>(static_cast<DevConnection *>(connection));
    if (!w->CopyByFile(*param) || !w->Start(false))
        return nullptr;
    return w.release();
}

void *KvNetStartDownloadByTime(void *connection, const KvNetDownloadByTimeParam *param)
{
    if (!connection || !param)
        return nullptr;
    auto w = std::make_unique<DevDownloadRecordWrapper>(static_cast<DevConnection *>(connection));
    w->CopyByTime(*param);
    if (!w->Start(false))
        return nullptr;
    return w.release();
}

void KvNetStopDownloadFile(void **download)
{
    if (!download || !*download)
        return;
    auto *w = static_cast<DevDownloadRecordWrapper *>(*download);
    w->Stop(0);
    delete w;
    *download = nullptr;
}

void KvNetPauseDownloadFile(void **download)
{
    if (!download || !*download)
        return;
    static_cast<DevDownloadRecordWrapper *>(*download)->Stop(1);
}

void KvNetResumeDownloadFile(void **download)
{
    if (!download || !*download)
        return;
    static_cast<DevDownloadRecordWrapper *>(*download)->Start(true);
}

void *KvNetStartDownloadRecord(void *, const void *) { return nullptr; }
void *KvNetStartDownloadRecordEx(void *, const void *) { return nullptr; }
void *KvNetStartNewDownloadRecordEx(void *, const void *) { return nullptr; }
void KvNetStopDownloadRecord(void **) {}

} // extern "C"
