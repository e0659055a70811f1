#pragma once
// Collectors for the alarm request and alarm parameter callbacks, which
// arrive on SDK threads.
#include "KvNetAlarm.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace alarmtest {

inline bool wait_until(const std::function<bool()> &pred, int timeout_ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct Sink {
    std::mutex mutex;
    std::vector<std::string> texts;
    std::vector<KvReportHeadOut> heads;
    std::vector<std::uintptr_t> statuses;   // in order

    static void on_report(const char *data, int length, const KvReportHeadOut *head, void *user)
    {
        auto *s = static_cast<Sink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->texts.emplace_back(data, data + length);
        s->heads.push_back(*head);
    }
    static void on_json(const char *data, int length, void *user)
    {
        auto *s = static_cast<Sink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->texts.emplace_back(data, data + length);
    }
    static void on_status(void *status, void *user)
    {
        auto *s = static_cast<Sink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->statuses.push_back(reinterpret_cast<std::uintptr_t>(status));
    }
    std::size_t text_count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return texts.size();
    }
    long count(std::uintptr_t st)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::count(statuses.begin(), statuses.end(), st);
    }
    std::size_t events()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return texts.size() + statuses.size();
    }
    AlarmRequestInfo request_info()
    {
        AlarmRequestInfo i{};
        i.data_callback = &Sink::on_report;
        i.status_callback = &Sink::on_status;
        i.user = this;
        return i;
    }
    AlarmParamInfo param_info()
    {
        AlarmParamInfo i{};
        i.data_callback = &Sink::on_json;
        i.status_callback = &Sink::on_status;
        i.user = this;
        return i;
    }
};

} // namespace alarmtest
