#include "kv_json.h"
#include "kv_net_log.h"
#include "stream_kinds.h"

namespace kv {


void live_client::packer_json_head(Json::Value &head) { head["msg_type"] = msg_live_request; }

void live_client::packer_json_body(Json::Value &body)
{
    const base_client_wrapper *w = wrapper();
    body["channel"] = w->channel;
    body["stream_mode"] = w->stream_mode;
    if (w->index_time != 0)
        body["index_time"] = Json::UInt64(w->index_time);
    log_line(kvnet::log_info, "<packer_json_body>, preview_ch_%d, stream:%s, index_time_:%lld\n", w->channel,
             w->stream_mode.c_str(), static_cast<long long>(w->index_time));
}

kv_live_client_wrapper::~kv_live_client_wrapper() { stop_client("~kv_live_client_wrapper"); }

bool kv_live_client_wrapper::make_client()
{
    client = std::make_shared<live_client>(net_io_pool::instance().get_io_context(), this);
    return client != nullptr;
}

int kv_live_client_wrapper::start_outside(const kv_net_start_param *param, bool resume)
{
    if (!client || !param || !param->data_cb)
        return -1;
    Json::Value v;
    if (!parse_stream_json(param->json, v))
        return -3;
    parse_session_param(v, false);
    if (!resume) {
        session_id.clear();
        check_id.clear();
    }
    stream_mode = stream_mode_for(v["stream type"].isString() ? v["stream type"].asString() : std::string());
    reset_resume_state();
    status_cb = param->status_cb;
    data_cb = param->data_cb;
    user = param->user;
    // A number counts as a flag too (0 is off), as the session's own flags
    // do; anything else is taken as absent.
    const Json::Value &flag = v["auto connect"];
    const bool auto_connect = flag.isBool() || flag.isIntegral() ? kvnet::jbool(v, "auto connect") : true;
    client->set_target(ip, log_tag, media_port, channel, auto_connect);
    client->start();
    kvnet::log_status(kvnet::log_info, stream_kind_live, "[%s ch:%d this:%p] <start_outside>, preview_ch_%d, stream:%s\n",
                      log_tag.c_str(), channel, static_cast<void *>(client.get()), channel, stream_mode.c_str());
    return 0;
}

int kv_live_client_wrapper::update_session_info(const char *json)
{
    Json::Value v;
    if (!begin_update(json, v))
        return -3;
    if (!make_client())
        return -1;
    client->set_target(ip, log_tag, media_port, channel, false);
    client->start();
    kvnet::log_status(kvnet::log_info, stream_kind_live, "[%s ch:%d this:%p] <start_reset>, preview_ch_%d, stream:%s\n",
                      log_tag.c_str(), channel, static_cast<void *>(client.get()), channel, stream_mode.c_str());
    return 0;
}

// ---- talk ----

void talk_client::packer_json_head(Json::Value &head) { head["msg_type"] = msg_talk; }

void talk_client::packer_json_body(Json::Value &body)
{
    const base_client_wrapper *w = wrapper();
    if (w->channel >= 0) {
        body["channel"] = w->channel;
        if (w->analogue_channel)
            body["analogy_channel"] = true;
        else if (w->speaker_channel)
            body["speaker_channel"] = true;
    }
    log_line(kvnet::log_info, "<packer_json_body>, talk_ch_%d\n", w->channel);
}

kv_talk_client_wrapper::~kv_talk_client_wrapper() { stop_client("~kv_talk_client_wrapper"); }

bool kv_talk_client_wrapper::make_client()
{
    client = std::make_shared<talk_client>(net_io_pool::instance().get_io_context(), this);
    return client != nullptr;
}

int kv_talk_client_wrapper::start(const kv_net_start_param *param, bool talk_to_device)
{
    if (!client || !param || !param->data_cb)
        return -1;
    Json::Value v;
    if (!parse_stream_json(param->json, v))
        return -3;
    parse_session_param(v, talk_to_device);
    session_id.clear();
    check_id.clear();
    reset_resume_state();
    status_cb = param->status_cb;
    data_cb = param->data_cb;
    user = param->user;
    client->set_half_duplex(v["half duplex"].isBool() && v["half duplex"].asBool());
    client->set_target(ip, log_tag, media_port, channel, false);
    client->start();
    kvnet::log_status(kvnet::log_info, stream_kind_talk, "[%s ch:%d this:%p] <start_outside>, talk_ch_%d\n",
                      log_tag.c_str(), channel, static_cast<void *>(client.get()), channel);
    return 0;
}

int kv_talk_client_wrapper::update_session_info(const char *json)
{
    Json::Value v;
    if (!begin_update(json, v))
        return -3;
    if (!make_client())
        return -1;
    client->set_half_duplex(v["half duplex"].isBool() && v["half duplex"].asBool());
    client->set_target(ip, log_tag, media_port, channel, false);
    client->start();
    kvnet::log_status(kvnet::log_info, stream_kind_talk, "[%s ch:%d this:%p] <start_reset>, talk_ch_%d\n",
                      log_tag.c_str(), channel, static_cast<void *>(client.get()), channel);
    return 0;
}

} // namespace kv
