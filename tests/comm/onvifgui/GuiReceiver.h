#pragma once
// What the GUI receives from an ONVIF device: the status texts and the named
// alarm and status messages, in order, from any thread.
#include "kv_sdk_wrapper.h"
#include "kvOtherVendors.h"

#include <json/json.h>

#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class GuiReceiver {
public:
    std::function<void(const std::string &)> on_status;

    std::vector<std::string> statuses() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return statuses_;
    }
    std::vector<std::pair<std::string, std::string>> messages() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }

    static void status_cb(const char *json, void *user)
    {
        auto *self = static_cast<GuiReceiver *>(user);
        const std::string status = parse(json)["status"].asString();
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->statuses_.push_back(status);
        }
        if (self->on_status)
            self->on_status(status);
    }
    static void alarm_cb(const char *name, const char *json, void *user)
    {
        auto *self = static_cast<GuiReceiver *>(user);
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->messages_.emplace_back(name, json ? json : "");
    }

    static Json::Value parse(const std::string &text)
    {
        Json::Value v;
        Json::CharReaderBuilder b;
        std::string errors;
        std::istringstream in(text);
        Json::parseFromStream(b, in, &v, &errors);
        return v;
    }
    // Compact text of a JSON text, for comparing with expected values.
    static std::string compact(const std::string &text)
    {
        Json::StreamWriterBuilder w;
        w["indentation"] = "";
        return Json::writeString(w, parse(text));
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> statuses_;
    std::vector<std::pair<std::string, std::string>> messages_;
};

// Logs an ONVIF device object in through the vendor dispatch as the user
// "admin" with the password "secret" at 127.0.0.1 and port (the simulated
// camera's), its status texts and messages going to gui; the dispatch's result.
inline int dispatchLogin(void *dev, uint16_t port, GuiReceiver &gui)
{
    const std::string login = "{\"ip or id\":\"127.0.0.1\",\"media port\":" + std::to_string(port) +
                              ",\"user\":\"admin\",\"password\":\"secret\"}";
    device_login_param param{};
    param.device = dev;
    param.json = login.c_str();
    param.status_callback = &GuiReceiver::status_cb;
    param.alarm_json_callback = &GuiReceiver::alarm_cb;
    param.user = &gui;
    return onvif_device_login(&param);
}
