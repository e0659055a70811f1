/*
 * Runs the adapter's camera search and hands each result to the GUI as JSON. A start allocates a
 * context with the GUI's callback and user, which travels through the adapter and comes back with
 * each result until the end mark frees it. Start and stop share one search handle under a mutex;
 * the result callback takes no lock, because a stop waits for the search while holding it.
 */
#include "onvif_search_modify.h"

#include "onvif_gui_calls.h"

#include "kv_wrapper_json.h"
#include "onvif_gui_text.h"

#include <json/json.h>

#include <cstring>
#include <mutex>

namespace {

// One per search, so a late end mark still finds its own callback after a new search has begun.
struct search_context {
    kv_status_callback cb;
    void *user;
};

// The running search; starts and stops of the GUI's threads take turns.
std::mutex s_search_mutex;
void *search_device_handle_ = nullptr;
bool bsearch_ = false;

const char *network_mode_text(uint32_t mode)
{
    switch (mode) {
    case 0: return "dhcp";
    case 1: return "pppoe";
    case 2: return "static";
    default: return "unknown";
    }
}

// The caller must hold s_search_mutex. Without a handle this does nothing.
void stop_locked()
{
    if (search_device_handle_)
        onvif_gui_calls::current().search_stop(&search_device_handle_);
    search_device_handle_ = nullptr;
}

} // namespace

std::string onvif_search_modify::result_json(const SearchDevRsp &r)
{
    Json::Value o(Json::objectValue);
    o["ip"] = onvifgui::field_text(r.ip);
    o["netmask"] = onvifgui::field_text(r.netmask);
    o["gateway"] = onvifgui::field_text(r.gateway);
    o["dns1"] = onvifgui::field_text(r.dns1);
    o["dns2"] = onvifgui::field_text(r.dns2);
    o["media port"] = Json::UInt(r.media_port);
    o["web port"] = Json::UInt(r.web_port);
    o["network mode"] = network_mode_text(r.net_mode);
    o["device type"] = onvifgui::field_text(r.device_type);
    o["device type ull"] = Json::UInt64(r.device_type_ull);
    o["device version"] = onvifgui::field_text(r.device_version);
    o["device name"] = onvifgui::field_text(r.device_name);
    o["mac addr"] = onvifgui::field_text(r.mac_addr);
    o["channel number"] = Json::UInt(r.channel_num);
    // An id that starts with another character, such as "-12", is reported as an empty text.
    o["p2p id"] = onvifgui::id_text(r.p2p_id);
    o["manufacture"] = onvifgui::field_text(r.manufacturer);
    o["analogy channel number"] = int(r.analog_channel_num);
    o["sys_channel_num"] = Json::UInt(r.sys_channel_num);
    return kvwrap::write_styled(o);
}

int onvif_search_modify::search_device_start(const char *, kv_status_callback cb, void *user)
{
    if (!cb || !user)
        return -1;
    std::lock_guard<std::mutex> lock(s_search_mutex);
    // One search at a time: a handle that is replaced would never be freed.
    stop_locked();
    auto *context = new search_context{cb, user};
    bsearch_ = true;
    KvNetSearchDevParam param{};
    param.callback = &onvif_search_modify::search_device_callback_process;
    param.user = context;
    search_device_handle_ = onvif_gui_calls::current().search_start(&param);
    if (!search_device_handle_) {
        // Nothing started: no end mark will free the context.
        delete context;
        return -1;
    }
    return 0;
}

int onvif_search_modify::search_device_stop()
{
    std::lock_guard<std::mutex> lock(s_search_mutex);
    // bsearch_ stays true from the first start on; it is the handle test in stop_locked that makes
    // a repeated stop harmless.
    if (bsearch_)
        stop_locked();
    return 0;
}

int onvif_search_modify::search_device_callback_process(const SearchDevRsp *rsp, void *context)
{
    auto *ctx = static_cast<search_context *>(context);
    if (!ctx || !ctx->cb)
        return 1;
    if (rsp) {
        ctx->cb(result_json(*rsp).c_str(), ctx->user);
        return 1;
    }
    // A null result is the end mark. The context is freed right after the GUI is told, so the
    // adapter must not pass it again.
    ctx->cb(nullptr, ctx->user);
    delete ctx;
    return 1;
}
