#pragma once
// What the GUI receives from an ONVIF device: the status texts and the named
// alarm and status messages, in order, from any thread.
#include "kv_sdk_wrapper.h"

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
