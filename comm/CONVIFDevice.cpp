/*
 * Forwards the GUI's calls for one ONVIF device to its connection and the adapter's call table,
 * and owns the device's live preview sessions. start_preview adds a session to a map guarded by
 * session_mutex_; stop_session and logout take sessions out under that mutex, and the one that
 * removed an entry stops and deletes it, so each session is destroyed once.
 */
#include "CONVIFDevice.h"

#include "onvif_gui_calls.h"
#include "onvif_gui_text.h"
#include "onvif_search_modify.h"

#include "kv_wrapper_json.h"

#include <json/json.h>

#include <cstring>
#include <memory>
#include <vector>

CONVIFDevice::CONVIFDevice() = default;

CONVIFDevice::~CONVIFDevice()
{
    logout();
}

int CONVIFDevice::login(const device_login_param *param)
{
    // Running sessions were built on the handle of the previous login, so they end before the
    // connection logs in again.
    logout();
    return connection_.login(param);
}

int CONVIFDevice::logout()
{
    // Sessions are taken out under the mutex and stopped outside it: a
    // session's stop waits for its stream callbacks, which must not wait
    // for this mutex.
    std::map<onvif_base_instance *, onvif_base_instance *> sessions;
    {
        std::lock_guard<std::mutex> lock(session_mutex_);
        sessions.swap(sessions_);
    }
    for (auto &entry : sessions) {
        entry.second->stop();
        delete entry.second;
    }
    return connection_.logout();
}

onvif_base_instance *CONVIFDevice::start_preview(const _preview_param_ *param)
{
    // The unique_ptr frees a session whose start fails. Ownership passes on only after a
    // successful start, so the map holds started sessions only.
    auto session = std::make_unique<onvif_preview>(this, connection_.handle());
    if (session->start(param) != 0)
        return nullptr;
    onvif_base_instance *raw = session.release();
    std::lock_guard<std::mutex> lock(session_mutex_);
    sessions_.emplace(raw, raw);
    return raw;
}

int CONVIFDevice::stop_session(onvif_base_instance *session)
{
    if (!session)
        return 0;
    onvif_base_instance *taken = nullptr;
    {
        std::lock_guard<std::mutex> lock(session_mutex_);
        // The argument is only compared as a key until it is found, so a pointer already stopped
        // elsewhere is not dereferenced and the call still returns 0.
        auto it = sessions_.find(session);
        if (it != sessions_.end()) {
            taken = it->second;
            sessions_.erase(it);
        }
    }
    if (taken) {
        taken->stop();
        delete taken;
    }
    return 0;
}

bool CONVIFDevice::has_session(const void *session) const
{
    std::lock_guard<std::mutex> lock(session_mutex_);
    // The casts only match the map's key type; the pointer is compared and not followed.
    return sessions_.count(static_cast<onvif_base_instance *>(const_cast<void *>(session))) != 0;
}

std::size_t CONVIFDevice::session_count() const
{
    std::lock_guard<std::mutex> lock(session_mutex_);
    return sessions_.size();
}

int CONVIFDevice::get_device_pages(char *, int)
{
    ONVIF_PAGE_S pages{};
    onvif_gui_calls::current().get_dev_pages(connection_.handle(), &pages);
    return -1;
}

int CONVIFDevice::get_service_pages(char *buf, int size)
{
    Onvif_ser_s services{};
    if (!onvif_gui_calls::current().get_services(connection_.handle(), &services))
        return -1;
    Json::Value o(Json::objectValue);
    o["FirmwareUpgrade"] = services.FirmwareUpgrade != 0;
    o["SupportOSD"] = services.SupportOSD != 0;
    return onvifgui::copy_reply(kvwrap::write_styled(o), buf, size);
}

int CONVIFDevice::alarm_subcribe(int enable)
{
    // The adapter answers 0 when it changed the alarm server's state; the
    // GUI's callers take 0 as "nothing changed".
    return onvif_gui_calls::current().alarm_subscribe(connection_.handle(), enable) == 0 ? -1 : 0;
}

int CONVIFDevice::search_device_start(const char *json, kv_status_callback cb, void *user)
{
    return onvif_search_modify::search_device_start(json, cb, user);
}

int CONVIFDevice::search_device_stop()
{
    return onvif_search_modify::search_device_stop();
}
