/*
 * Sink gathers what the callbacks deliver and lets the test thread wait for it. The static
 * callbacks find their Sink through the user pointer and append under its mutex; the test polls
 * the counting methods, or locks the mutex itself to read the lists. The info structures hold the
 * Sink's address, so it must neither move nor go away before the request or channel is stopped.
 */
#pragma once
// Collectors for the alarm request and alarm parameter callbacks, which
// arrive on SDK threads.
#include "KvNetAlarm.h"
#include "ops_test_util.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace alarmtest {

using opstest::wait_until;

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
        // Pushed under the same lock as the text, so heads[i] belongs to texts[i]. The parameter
        // channel has no heads and leaves this list empty.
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
        // The status is a number carried in the pointer itself, so it is converted and never
        // dereferenced.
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
