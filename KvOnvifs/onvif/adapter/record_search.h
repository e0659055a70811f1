#pragma once
// Record search of an ONVIF camera: the event search of the recording search
// service, whose "IsRecording" state changes become the days of a month that
// have recordings, or the recorded time ranges of a day.
//
// Results go to the request's array callback: a month search hands each day
// as a KvNetRecordMonthDay (size field 12) to array_callback; a day search
// hands each range as a KvOnvifDayRange_t to its callback (read as
// KvNetRecordFileArrayCallbackFun); both with count 1, then once with no
// record and count 0 to end the results.
#include "KvOnvif.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct tt__FindEventResult;

namespace kv_onvifs {

class device;

// One recorded time range of a day search.
struct KvOnvifDayRange_t {
    uint32_t size; // 12, as the line's month record
    KvNetRecordTime start;
    KvNetRecordTime end;
};

// An event of the recording search: its time (seconds since 1970, UTC) and
// the XML text of its message.
struct record_event {
    int64_t time;
    std::string message;
};

// The value of the event's IsRecording item ("true", "false", ...); empty
// when the message has none in the form IsRecording ... Value="...".
std::string is_recording_value(const std::string &message);
// The days with a recording start, one per start event (not merged).
std::vector<KvNetRecordMonthDay> month_days(const std::vector<record_event> &events, const std::atomic<bool> &running);
// The ranges from a "true" to the next "false"; an open range at the end is dropped.
std::vector<KvOnvifDayRange_t> day_ranges(const std::vector<record_event> &events, const std::atomic<bool> &running);
// Seconds since 1970 of an xsd:dateTime text ("2026-12-15T10:00:00Z", with
// an optional fraction and offset); -1 when it is not one.
int64_t event_time(const char *text);

class search_record : public std::enable_shared_from_this<search_record> {
public:
    explicit search_record(std::weak_ptr<device> dev);
    ~search_record();
    search_record(const search_record &) = delete;
    search_record &operator=(const search_record &) = delete;

    // Copies the request and starts the search thread; false when a search
    // was already started.
    bool start_month(const KvNetQueryRecordFileByMonthParam &request);
    bool start_day(const KvNetQueryRecordFileByDayParam &request);
    // Clears running and waits for the thread (not from a result callback).
    int stop_search();
    // The searched range in local time; -1 without a device or request.
    int get_time(int64_t *start, int64_t *end) const;

    // Collects results while running; a null array or user ends the results.
    static void eventInfoCallback(tt__FindEventResult *results, int count, void *user);
    static void eventInfoStatusCallback(int status, void *user);
    // What eventInfoCallback keeps of each result; the end of the results.
    void add_event(record_event event);
    void end_of_events();

private:
    void launch();
    void search_event_thread();
    void parse_all_events();
    void filter_push_by_month();
    void filter_push_by_day();

    std::weak_ptr<device> device_;
    std::atomic<bool> running_{false};
    std::mutex events_mutex_;
    std::vector<record_event> all_events_;
    std::thread thread_;
    std::unique_ptr<KvNetQueryRecordFileByMonthParam> month_;
    std::unique_ptr<KvNetQueryRecordFileByDayParam> day_;
};

// The device's record-search table. A stop of the device's record search
// counts up stops, which ends the polls of every search then running.
struct record_searches {
    std::mutex mutex;
    std::map<int32_t, std::shared_ptr<search_record>> table;
    std::atomic<uint32_t> stops{0};
};

// The record-search table of a device, made on first use.
std::shared_ptr<record_searches> searches_of(device &dev);

// Result polls of one search at the most; a camera that keeps searching is
// stopped there, so that the device record is not held without end.
constexpr int kMaxSearchResultCalls = 256;

// The last day of a month (1 for a month outside 1..12).
int last_day_of_month(int year, int month);

} // namespace kv_onvifs
