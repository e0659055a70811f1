#include "kv_net_log.h"
#include "stream_kinds.h"

#include <boost/asio/post.hpp>

namespace kv {

namespace {

constexpr int speed_reverse_min = -7;
constexpr int speed_reverse_continuous = -1;
constexpr int speed_normal = 0;
constexpr int speed_i_continuous = 1;
constexpr int speed_skip_max = 9;
constexpr int speed_unknown = 10;

void split_utc(std::uint64_t time_us, std::string &date, std::string &time)
{
    const std::string text = utc_text(time_us);
    split_stream_time(text, date, time, false);
}

} // namespace

std::string play_speed_name(int speed)
{
    if (speed >= speed_reverse_min && speed < speed_reverse_continuous)
        return "reverse I skip " + std::to_string(-speed - 1);
    if (speed == speed_reverse_continuous)
        return "reverse I continuous";
    if (speed == speed_normal)
        return "normal";
    if (speed == speed_i_continuous)
        return "I continuous";
    if (speed > speed_i_continuous && speed <= speed_skip_max)
        return "I skip " + std::to_string(speed - 1);
    if (speed == speed_unknown)
        return "unknown";
    return "err msg";
}

void remote_playback_client::packer_json_head(Json::Value &head) { head["msg_type"] = msg_playback_request; }

void remote_playback_client::packer_json_body(Json::Value &body)
{
    base_client_wrapper *w = wrapper();
    if (w->last_key_time_us != 0) {
        split_utc(w->last_key_time_us, w->begin_date, w->begin_time);
        w->last_key_time_us = 0;
    }
    body["channel"] = w->channel;
    body["stream_mode"] = w->stream_mode;
    body["need_frame_num"] = w->request_frame_count;
    body["play_speed"] = w->speed;
    body["record_type"] = w->record_type;
    body["start_date"] = w->begin_date;
    body["end_date"] = w->end_date;
    if (w->speed >= 0) {
        body["start_time"] = w->begin_time;
        body["end_time"] = w->end_time;
    } else {
        body["start_time"] = w->orig_begin_time.empty() ? std::string("00:00:00") : w->orig_begin_time;
        body["end_time"] = w->begin_time;
    }
    body["record_type_ex"] = record_type_ex_json(w->record_type_ex);
    body["dst_flag"] = w->dst_flag;
    put_record_type_arr(body, w->record_type_arr);
    log_line(kvnet::log_info, "<packer_json_body>, playback_ch_%d, stream:%s, time:%s, speed:%s\n", w->channel,
             w->stream_mode.c_str(), w->time_span_text().c_str(), play_speed_name(w->speed).c_str());
}

kv_remote_playback_client_wrapper::~kv_remote_playback_client_wrapper()
{
    stop_client("~kv_remote_playback_client_wrapper");
}

bool kv_remote_playback_client_wrapper::make_client()
{
    client = std::make_shared<remote_playback_client>(net_io_pool::instance().get_io_context(), this);
    return client != nullptr;
}

int kv_remote_playback_client_wrapper::start(const kv_net_playback_start_param *param, bool resume)
{
    if (!client || !param || !param->data_cb)
        return -1;
    Json::Value v;
    if (!parse_stream_json(param->json, v))
        return -3;
    // Times are checked before anything of the running request changes.
    std::string bd, bt, ed, et, obd, obt, oed, oet;
    if (!split_stream_time(v["begin time"].isString() ? v["begin time"].asString() : "", bd, bt, true) ||
        !split_stream_time(v["end time"].isString() ? v["end time"].asString() : "", ed, et, true))
        return -14;
    const Json::Value &ob = v["original begin time"];
    const Json::Value &oe = v["original end time"];
    if ((ob.isString() && !split_stream_time(ob.asString(), obd, obt, true)) ||
        (oe.isString() && !split_stream_time(oe.asString(), oed, oet, true)))
        return -14;
    const int rc = parse_session_param(v, false);
    if (rc != 0)
        return rc;
    if (!resume) {
        session_id.clear();
        check_id.clear();
    }
    stream_mode = stream_mode_for(v["stream type"].isString() ? v["stream type"].asString() : std::string());
    begin_date = bd;
    begin_time = bt;
    end_date = ed;
    end_time = et;
    orig_begin_date = obd;
    orig_begin_time = obt;
    orig_end_date = oed;
    orig_end_time = oet;
    record_type = v["record type"].isUInt() ? v["record type"].asUInt() : 0;
    request_frame_count = v["request frame count"].isInt() ? v["request frame count"].asInt() : 0;
    speed = v["speed control"].isInt() ? v["speed control"].asInt() : 0;
    reset_resume_state();
    first_frame_flag1 = param->first_frame_flag1 != 0;
    first_frame_flag2 = param->first_frame_flag2 != 0;
    data_cb = param->data_cb;
    status_cb = param->status_cb;
    user = param->user;
    read_record_type_ex(v, record_type_ex);
    dst_flag = v["dst_flag"].isInt() ? v["dst_flag"].asInt() : 0;
    record_type_arr = compact_array_text(v);
    request_ = param->json;
    // Logged from a copy: once started, the I/O thread owns the request fields.
    const std::string span = time_span_text();
    client->set_target(ip, log_tag, media_port, channel, false);
    client->start();
    kvnet::log_status(kvnet::log_info, stream_kind_remote_playback,
                      "[%s ch:%d this:%p] <start_outside>, playback_ch_%d, stream:%s, time:%s, speed:%s\n",
                      log_tag.c_str(), channel, static_cast<void *>(client.get()), channel, stream_mode.c_str(),
                      span.c_str(), play_speed_name(speed).c_str());
    return 0;
}

int kv_remote_playback_client_wrapper::update_session_info(const char *json)
{
    Json::Value v;
    if (!begin_update(json, v))
        return -3;
    if (!make_client())
        return -1;
    // Logged from a copy: once started, the I/O thread owns the request fields.
    const std::string span = time_span_text();
    client->set_target(ip, log_tag, media_port, channel, false);
    client->start();
    kvnet::log_status(kvnet::log_info, stream_kind_remote_playback,
                      "[%s ch:%d this:%p] <start_reset>, playback_ch_%d, stream:%s, time:%s, speed:%s\n",
                      log_tag.c_str(), channel, static_cast<void *>(client.get()), channel, stream_mode.c_str(),
                      span.c_str(), play_speed_name(speed).c_str());
    return 0;
}

int kv_remote_playback_client_wrapper::request_more()
{
    std::shared_ptr<stream_client> c = client;
    if (!c)
        return -1;
    c->run_in_loop([c] { c->handle_request_more(true); });
    return 0;
}

} // namespace kv
