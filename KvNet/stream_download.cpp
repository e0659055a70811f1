#include "kv_net_log.h"
#include "stream_kinds.h"

#include "record/BaseRecordFile.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace kv {

namespace {

constexpr std::uint64_t resume_min_key_time_us = 1000000;
constexpr std::uint64_t one_second_us = 1000000;
constexpr int mib_shift = 20;
constexpr int percent_full = 100;
constexpr int file_err_cipher = -8;
constexpr int file_err_need_password = -4;
constexpr int file_err_write = -1;
// The client's status at the end of the device's file data.
constexpr const char *file_end_status = "file net end";

std::uint32_t le32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint64_t le64(const std::uint8_t *p) { return std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32; }

// "clip.avi" and a frame time give "clip_2024-05-01-10-00-00.avi".
std::string rollover_name(const std::string &name, std::uint64_t time_us)
{
    const std::size_t dot = name.rfind('.');
    const std::time_t secs = static_cast<std::time_t>((time_us + one_second_us / 2) / one_second_us);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "_%04d-%02d-%02d-%02d-%02d-%02d.", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return name.substr(0, dot) + stamp + name.substr(dot + 1);
}

} // namespace

download_client::~download_client()
{
    if (!password_.empty())
        OPENSSL_cleanse(&password_[0], password_.size());
}

void download_client::packer_json_head(Json::Value &head) { head["msg_type"] = msg_download_request; }

void download_client::packer_json_body(Json::Value &body)
{
    base_client_wrapper *w = wrapper();
    if (w->last_key_time_us > resume_min_key_time_us) {
        const std::string text = utc_text(w->last_key_time_us - one_second_us);
        split_stream_time(text, w->begin_date, w->begin_time, false);
        w->last_key_time_us = 0;
    }
    body["channel"] = w->channel;
    body["start_date"] = w->begin_date;
    body["start_time"] = w->begin_time;
    body["end_date"] = w->end_date;
    body["end_time"] = w->end_time;
    body["need_frame_num"] = w->request_frame_count;
    body["stream_mode"] = w->stream_mode;
    body["record_type"] = w->record_type;
    body["record_type_ex"] = record_type_ex_json(w->record_type_ex);
    put_record_type_arr(body, w->record_type_arr);
    if (w->by_file) {
        body["disk_event_id"] = w->disk_event_id;
        body["record_id"] = w->record_id;
    }
    log_line(kvnet::log_info, "<packer_json_body>, download_ch_%d, stream:%s, disk:%u, record:%u, time:%s\n",
             w->channel, w->stream_mode.c_str(), w->disk_event_id, w->record_id, w->time_span_text().c_str());
}

kv_download_client_wrapper::kv_download_client_wrapper() = default;

kv_download_client_wrapper::~kv_download_client_wrapper()
{
    stop_client("~kv_download_client_wrapper");
    file_.reset();
    if (!password_.empty())
        OPENSSL_cleanse(&password_[0], password_.size());
}

bool kv_download_client_wrapper::make_client()
{
    client = std::make_shared<download_client>(net_io_pool::instance().get_io_context(), this);
    return client != nullptr;
}

int kv_download_client_wrapper::start(const kv_net_download_start_param *param, bool by_file_request)
{
    if (!param || !param->json || !client)
        return -1;
    Json::Value v;
    if (!parse_stream_json(param->json, v))
        return -3;
    user_status_cb_ = param->status_cb;
    user_data_cb_ = param->data_cb;
    user_value_ = param->user;
    by_file = by_file_request;
    if (param->resume) {
        const kv_net_download_resume &r = *param->resume;
        dl_last_type_ = r.last_type;
        dl_last_key_time_us_ = r.last_key_time_us;
        dl_last_time_us_ = r.last_time_us;
        dl_last_number_ = r.last_number;
        expected_size_ = r.expected_size;
        received_ = r.received_size;
        std::memcpy(resume_reserved_, r.reserved, sizeof resume_reserved_);
        if (r.record_file)
            file_.reset(static_cast<CBaseRecordFile *>(r.record_file));
        writing_ = r.last_number == 0;
    }
    request_ = param->json;
    const int rc = start_request(v);
    if (rc != 0)
        return rc;
    // Frames and statuses reach this wrapper first.
    status_cb = &kv_download_client_wrapper::net_download_status_callback_fun;
    data_cb = &kv_download_client_wrapper::net_download_data_callback_fun;
    user = this;
    // Logged from a copy: once started, the I/O thread owns the request fields.
    const std::string span = time_span_text();
    client->set_target(ip, log_tag, media_port, channel, false);
    client->start();
    kvnet::log_status(kvnet::log_info, stream_kind_download,
                      "[%s ch:%d this:%p] <start_outside>, download_ch_%d, stream:%s, disk:%u, record:%u, time:%s\n",
                      log_tag.c_str(), channel, static_cast<void *>(client.get()), channel, stream_mode.c_str(),
                      disk_event_id, record_id, span.c_str());
    return 0;
}

int kv_download_client_wrapper::start_request(const Json::Value &v)
{
    const std::string password = v["password"].isString() ? v["password"].asString() : std::string();
    if (v.isMember("password"))
        static_cast<download_client *>(client.get())->set_password(password);
    const int rc = parse_session_param(v, false);
    if (rc != 0)
        return rc;
    session_id.clear();
    check_id.clear();
    set_text(password.c_str());
    password_ = password;
    exe_name_ = v["exe name"].isString() ? v["exe name"].asString() : std::string();
    stream_mode = stream_mode_for(v["stream type"].isString() ? v["stream type"].asString() : std::string());
    std::string begin = v["begin time"].isString() ? v["begin time"].asString() : std::string();
    if (dl_last_key_time_us_ != 0)
        begin = utc_text(dl_last_key_time_us_);
    const std::string end = v["end time"].isString() ? v["end time"].asString() : std::string();
    if (!split_stream_time(begin, begin_date, begin_time, false) || !split_stream_time(end, end_date, end_time, false))
        return -14;
    record_type = v["record type"].isUInt() ? v["record type"].asUInt() : 0;
    request_frame_count = v["request frame count"].isInt() ? v["request frame count"].asInt() : 0;
    file_name_ = v["file name"].isString() ? v["file name"].asString() : std::string();
    if (expected_size_ == 0 && v["file size"].isUInt64())
        expected_size_ = v["file size"].asUInt64();
    if (!by_file) {
        const std::uint64_t mib = v["max single file size"].isUInt() ? v["max single file size"].asUInt() : 0;
        max_file_bytes_ = static_cast<std::uint32_t>(mib << mib_shift);
    } else {
        disk_event_id = v["disk event id"].isUInt() ? v["disk event id"].asUInt() : 0;
        record_id = v["record id"].isUInt() ? v["record id"].asUInt() : 0;
        if (expected_size_ == 0)
            return -14;
    }
    read_record_type_ex(v, record_type_ex);
    record_type_arr = compact_array_text(v);
    return 0;
}

int kv_download_client_wrapper::update_session_info(const char *json)
{
    Json::Value v;
    if (!begin_update(json, v))
        return -3;
    if (!make_client())
        return -1;
    if (!password_.empty())
        static_cast<download_client *>(client.get())->set_password(password_);
    // Logged from a copy: once started, the I/O thread owns the request fields.
    const std::string span = time_span_text();
    client->set_target(ip, log_tag, media_port, channel, false);
    client->start();
    kvnet::log_status(kvnet::log_info, stream_kind_download,
                      "[%s ch:%d this:%p] <start_reset>, download_ch_%d, stream:%s, disk:%u, record:%u, time:%s\n",
                      log_tag.c_str(), channel, static_cast<void *>(client.get()), channel, stream_mode.c_str(),
                      disk_event_id, record_id, span.c_str());
    return 0;
}

int kv_download_client_wrapper::close_output()
{
    if (!file_)
        return 0;
    const int rc = file_->Close();
    file_.reset();
    return rc == 0 ? 0 : -1;
}

int kv_download_client_wrapper::stop_by_pause(kv_net_download_resume *resume)
{
    const int rc = stop_client("kv_net_stop_download");
    if (resume) {
        resume->last_type = dl_last_type_;
        resume->last_key_time_us = dl_last_key_time_us_;
        resume->last_time_us = dl_last_time_us_;
        resume->last_number = dl_last_number_;
        resume->expected_size = expected_size_;
        resume->received_size = received_;
        std::memcpy(resume->reserved, resume_reserved_, sizeof resume_reserved_);
        resume->record_file = file_.release();
    }
    return rc;
}

void kv_download_client_wrapper::net_download_status_callback_fun(const char *json, void *wrapper)
{
    auto *self = static_cast<kv_download_client_wrapper *>(wrapper);
    if (!self)
        return;
    // The file is whole only once it is closed: the end is told after the
    // close, and a file that could not be finished (its last data or index
    // did not fit) is told as a failed write first. Statuses come on the
    // I/O thread, which alone uses the file while the client runs.
    Json::Value v;
    if (json && parse_stream_json(json, v) && v.isObject() && v["status"].isString() &&
        v["status"].asString() == file_end_status) {
        self->output_ended_ = true;
        if (self->close_output() != 0)
            self->report_write_failure(file_err_write);
    }
    if (self->user_status_cb_)
        self->user_status_cb_(json, self->user_value_);
}

bool kv_download_client_wrapper::net_download_data_callback_fun(const char *bytes, int length, void *wrapper)
{
    auto *self = static_cast<kv_download_client_wrapper *>(wrapper);
    if (self && bytes && length > 0)
        self->write_frame(reinterpret_cast<const std::uint8_t *>(bytes), length);
    return true;
}

void kv_download_client_wrapper::report_status(const std::string &json)
{
    if (user_status_cb_)
        user_status_cb_(json.c_str(), user_value_);
}

void kv_download_client_wrapper::report_write_failure(int code)
{
    const char *text = "write frame unknown error";
    if (code == file_err_cipher)
        text = "encrypt frame failed";
    else if (code == file_err_need_password)
        text = "need input password";
    else if (code == file_err_write)
        text = "write frame failed";
    Json::Value v(Json::objectValue);
    v["status"] = text;
    Json::StreamWriterBuilder builder;
    report_status(Json::writeString(builder, v));
}

bool kv_download_client_wrapper::open_output(std::unique_ptr<CBaseRecordFile> &file, const std::string &name)
{
    file = CBaseRecordFile::CreateForPath(name.c_str());
    if (!file)
        return false;
    const int rc = file->Open(name.c_str(), false, password_.empty() ? nullptr : password_.c_str(), true, nullptr,
                              false, 0, exe_name_.empty() ? nullptr : exe_name_.c_str());
    if (rc != 0) {
        file.reset();
        return false;
    }
    return true;
}

void kv_download_client_wrapper::write_frame(const std::uint8_t *frame, int length)
{
    if (output_ended_)
        return;
    const char type = static_cast<char>(frame[4]);
    const std::uint32_t number = le32(frame + 8);
    const std::uint64_t time_us = le64(frame + 16);
    const bool video = type == 'I' || type == 'P' || type == 'V';
    if (!writing_) {
        if (!video || number <= dl_last_number_ || time_us <= dl_last_key_time_us_)
            return;
        writing_ = true;
    }
    if (type != 'A') {
        dl_last_type_ = type;
        dl_last_time_us_ = time_us;
        dl_last_number_ = number;
        if (type != 'P')
            dl_last_key_time_us_ = time_us;
    }
    int failure = 0;
    if (user_data_cb_ && user_data_cb_(reinterpret_cast<const char *>(frame), length, user_value_, type) == 0)
        failure = file_err_write;
    if (failure == 0 && !file_) {
        if (open_output(file_, file_name_))
            file_path_ = file_name_;
        else
            failure = file_err_write;
    }
    if (failure == 0) {
        frame_copy_.assign(frame, frame + length);
        int size = length;
        const int rc = file_->WriteFrame(frame_copy_.data(), size);
        if (rc < 0) {
            failure = rc;
        } else {
            file_bytes_ += std::uint64_t(length);
            if (max_file_bytes_ != 0 && file_bytes_ > max_file_bytes_ && !file_name_.empty() && type == 'I') {
                std::unique_ptr<CBaseRecordFile> next;
                const std::string next_name = rollover_name(file_name_, time_us);
                if (open_output(next, next_name) && file_->Close() != 0) {
                    // The part that ends could not be finished: that is the
                    // failure told, and the download goes no further (the
                    // part opened for what follows goes again).
                    next->Close();
                    next.reset();
                    std::remove(next_name.c_str());
                    failure = file_err_write;
                } else if (next) {
                    std::uint64_t ended_start_us = 0;
                    std::uint64_t ended_end_us = 0;
                    file_->GetTimeRange(ended_start_us, ended_end_us);
                    file_ = std::move(next);
                    file_bytes_ = 0;
                    const std::string ended = file_path_;
                    file_path_ = next_name;
                    CBaseRecordFile::ReportSplit(
                        {file_name_.c_str(), ended.c_str(), next_name.c_str(), ended_start_us, ended_end_us});
                }
            }
        }
    }
    if (failure != 0)
        report_write_failure(failure);

    received_ += std::uint64_t(length);
    if (expected_size_ != 0) {
        std::uint64_t percent = received_ * percent_full / expected_size_;
        if (percent > std::uint64_t(percent_full))
            percent = percent_full;
        if (int(percent) != last_percent_) {
            last_percent_ = int(percent);
            char text[64];
            std::snprintf(text, sizeof text, "{\"status\":\"download percent\", \"percent\":%d}", last_percent_);
            report_status(text);
        }
    }
}

} // namespace kv
