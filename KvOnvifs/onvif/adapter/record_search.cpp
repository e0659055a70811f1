// Record search over the recording search service's event search. The search
// thread holds the device record under the device mutex for its ONVIF calls
// and hands the results to the caller only after releasing it.
#include "record_search.h"

#include "onvif_device_session.h"
#include "onvif/onvif_search.h"

#include "soapStub.h"

#include <cstdio>
#include <cstring>

namespace kv_onvifs {
namespace record_search_impl {

constexpr uint32_t kRecordHead = 12; // head value of both result records
const char kIsRecording[] = "IsRecording";
const char kValue[] = "Value=";
const char kValueEnd[] = "\"/";

bool leapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int64_t localSeconds(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return int64_t(mktime(&t));
}

KvNetRecordTime localTime(int64_t seconds)
{
    const time_t t = time_t(seconds);
    struct tm lt {};
    localtime_r(&t, &lt);
    KvNetRecordTime r{};
    r.year = uint16_t(lt.tm_year + 1900);
    r.month = uint8_t(lt.tm_mon + 1);
    r.day = uint8_t(lt.tm_mday);
    r.hour = uint8_t(lt.tm_hour);
    r.minute = uint8_t(lt.tm_min);
    r.second = uint8_t(lt.tm_sec);
    return r;
}

int readDigits(const char *&p, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i, ++p) {
        if (*p < '0' || *p > '9')
            return -1;
        v = v * 10 + (*p - '0');
    }
    return v;
}

} // namespace record_search_impl

using namespace record_search_impl;

int last_day_of_month(int year, int month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    case 2: return leapYear(year) ? 29 : 28;
    default: return 1;
    }
}

std::string is_recording_value(const std::string &message)
{
    const size_t item = message.find(kIsRecording);
    if (item == std::string::npos)
        return {};
    const size_t value = message.find(kValue, item);
    if (value == std::string::npos)
        return {};
    const size_t from = value + strlen(kValue) + 1; // after the opening quote
    const size_t end = message.find(kValueEnd, from);
    if (end == std::string::npos || from > message.size())
        return {};
    return message.substr(from, end - from);
}

std::vector<KvNetRecordMonthDay> month_days(const std::vector<record_event> &events, const std::atomic<bool> &running)
{
    std::vector<KvNetRecordMonthDay> out;
    for (const record_event &e : events) {
        if (!running.load())
            break;
        if (is_recording_value(e.message) != "true")
            continue;
        const KvNetRecordTime t = localTime(e.time);
        KvNetRecordMonthDay d{};
        d.size = kRecordHead;
        d.year = t.year;
        d.month = t.month;
        d.day = t.day;
        out.push_back(d);
    }
    return out;
}

std::vector<KvOnvifDayRange_t> day_ranges(const std::vector<record_event> &events, const std::atomic<bool> &running)
{
    std::vector<KvOnvifDayRange_t> out;
    KvOnvifDayRange_t range{};
    bool open = false;
    for (const record_event &e : events) {
        if (!running.load())
            break;
        const std::string v = is_recording_value(e.message);
        if (v == "true" && !open) {
            range = KvOnvifDayRange_t{};
            range.size = kRecordHead;
            range.start = localTime(e.time);
            open = true;
        } else if (v == "false" && open) {
            range.end = localTime(e.time);
            out.push_back(range);
            open = false;
        }
    }
    return out;
}

int64_t event_time(const char *text)
{
    if (!text)
        return -1;
    const char *p = text;
    struct tm t {};
    const int year = readDigits(p, 4);
    if (year < 0 || *p++ != '-')
        return -1;
    const int month = readDigits(p, 2);
    if (month < 1 || month > 12 || *p++ != '-')
        return -1;
    const int day = readDigits(p, 2);
    if (day < 1 || day > 31 || *p++ != 'T')
        return -1;
    const int hour = readDigits(p, 2);
    if (hour < 0 || hour > 23 || *p++ != ':')
        return -1;
    const int minute = readDigits(p, 2);
    if (minute < 0 || minute > 59 || *p++ != ':')
        return -1;
    const int second = readDigits(p, 2);
    if (second < 0 || second > 60)
        return -1;
    if (*p == '.') {
        ++p;
        if (*p < '0' || *p > '9')
            return -1;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    int offset = 0;
    if (*p == '+' || *p == '-') {
        const int sign = *p++ == '-' ? -1 : 1;
        const int oh = readDigits(p, 2);
        if (oh < 0 || oh > 23 || *p++ != ':')
            return -1;
        const int om = readDigits(p, 2);
        if (om < 0 || om > 59)
            return -1;
        offset = sign * (oh * 3600 + om * 60);
    } else if (*p == 'Z') {
        ++p;
    }
    if (*p != '\0')
        return -1;
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return int64_t(timegm(&t)) - offset;
}

search_record::search_record(std::weak_ptr<device> dev) : device_(std::move(dev)) {}

search_record::~search_record()
{
    stop_search();
}

bool search_record::start_month(const KvNetQueryRecordFileByMonthParam &request)
{
    if (thread_.joinable() || month_ || day_)
        return false;
    month_ = std::make_unique<KvNetQueryRecordFileByMonthParam>(request);
    launch();
    return true;
}

bool search_record::start_day(const KvNetQueryRecordFileByDayParam &request)
{
    if (thread_.joinable() || month_ || day_)
        return false;
    day_ = std::make_unique<KvNetQueryRecordFileByDayParam>(request);
    launch();
    return true;
}

void search_record::launch()
{
    running_ = true;
    // The thread keeps a shared owner alive until it ends.
    thread_ = std::thread([this, self = weak_from_this().lock()] { search_event_thread(); });
}

int search_record::stop_search()
{
    running_ = false;
    // A stop from a result callback runs on the search thread itself and
    // cannot wait for it; the thread ends on its own after the callback.
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
    return 0;
}

int search_record::get_time(int64_t *start, int64_t *end) const
{
    if (!start || !end || device_.expired() || (!month_ && !day_))
        return -1;
    if (day_) {
        const KvNetRecordTime &s = day_->start;
        const KvNetRecordTime &e = day_->end;
        *start = localSeconds(s.year, s.month, s.day, s.hour, s.minute, s.second);
        *end = localSeconds(e.year, e.month, e.day, e.hour, e.minute, e.second);
        return 0;
    }
    const KvNetRecordTime &s = month_->start;
    const KvNetRecordTime &e = month_->end;
    *start = localSeconds(s.year, s.month, 1, 0, 0, 0);
    *end = localSeconds(e.year, e.month, last_day_of_month(e.year, e.month), 0, 0, 0);
    return 0;
}

// The record whose search this is, published to the result callback on the
// search thread, so that a stopped search also stops the client's polling.
struct search_context {
    search_record *search;
    NVC_Dev_s *dev;
    const std::atomic<bool> *running;
    const device *owner;
    const record_searches *table;
    uint32_t stops; // the table's count when the search began
    int calls;
    bool ended;

    // The polls end when this search or the device's record search is
    // stopped, the device logs out, or the camera keeps searching too long.
    bool go_on() const
    {
        return running->load() && owner->running() && table->stops.load() == stops && calls <= kMaxSearchResultCalls;
    }
};

void search_record::eventInfoCallback(tt__FindEventResult *results, int count, void *user)
{
    auto *ctx = static_cast<search_context *>(user);
    if (!ctx)
        return;
    if (!results) {
        ctx->ended = true;
        return;
    }
    ++ctx->calls;
    if (!ctx->go_on()) {
        ctx->dev->searchRunning = 0;
        return;
    }
    for (int i = 0; i < count; ++i) {
        const tt__FindEventResult &r = results[i];
        const char *message = r.Event && r.Event->Message ? r.Event->Message : "";
        ctx->search->add_event(record_event{event_time(r.Time), message});
    }
}

void search_record::eventInfoStatusCallback(int status, void *)
{
    fprintf(stderr, "Event search status is %d \n", status);
}

void search_record::add_event(record_event event)
{
    if (!running_.load())
        return;
    std::lock_guard<std::mutex> lock(events_mutex_);
    all_events_.push_back(std::move(event));
}

void search_record::end_of_events()
{
    fprintf(stderr, "Got all events!\n");
    parse_all_events();
}

void search_record::search_event_thread()
{
    const std::shared_ptr<device> dev = device_.lock();
    if (!dev)
        return;
    int64_t start = 0;
    int64_t end = 0;
    if (get_time(&start, &end) != 0)
        return;
    const std::shared_ptr<record_searches> table = searches_of(*dev);
    search_context ctx{this, nullptr, &running_, dev.get(), table.get(), table->stops.load(), 0, false};
    bool found = false;
    dev->with_record([&](NVC_Dev_s &d) {
        if (NVC_GetRecordSummary(&d) != 0 || NVC_FindRecordEvents(&d, start, end) != 0)
            return;
        ctx.dev = &d;
        d.searchRunning = 1;
        __NVC_Search_Record rec{&search_record::eventInfoCallback, &search_record::eventInfoStatusCallback, &ctx};
        found = NVC_GetRecordEventsResults(&d, &rec) == 0;
        ctx.dev = nullptr;
    });
    // The results reach the caller with the device mutex released. No export
    // of the recordings is started: a search only reads.
    if (found && ctx.ended)
        end_of_events();
}

void search_record::parse_all_events()
{
    if (month_ && running_.load())
        filter_push_by_month();
    else if (day_ && running_.load())
        filter_push_by_day();
}

void search_record::filter_push_by_month()
{
    std::vector<KvNetRecordMonthDay> days;
    if (!device_.expired()) {
        std::lock_guard<std::mutex> lock(events_mutex_);
        days = month_days(all_events_, running_);
    }
    if (!month_->array_callback)
        return;
    for (const KvNetRecordMonthDay &d : days) {
        if (!running_.load())
            break;
        month_->array_callback(&d, 1, month_->user);
    }
    month_->array_callback(nullptr, 0, month_->user);
}

void search_record::filter_push_by_day()
{
    std::vector<KvOnvifDayRange_t> ranges;
    if (!device_.expired()) {
        std::lock_guard<std::mutex> lock(events_mutex_);
        ranges = day_ranges(all_events_, running_);
    }
    const auto cb = reinterpret_cast<KvNetRecordFileArrayCallbackFun>(day_->callback);
    if (!cb)
        return;
    for (const KvOnvifDayRange_t &r : ranges) {
        if (!running_.load())
            break;
        cb(&r, 1, day_->user);
    }
    cb(nullptr, 0, day_->user);
}

} // namespace kv_onvifs
