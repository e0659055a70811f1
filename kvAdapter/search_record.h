#pragma once
// Record search session: the month search (days that hold recordings) and the
// day search (the recordings of one channel), run asynchronously by the
// network SDK and reported as JSON texts, each answer ending with a null text.
#include "base_instance.h"
#include "record_info.h"

#include "KvNetSessions.h"
#include "api/kv_api_types.h"

#include <json/value.h>

#include <atomic>
#include <memory>
#include <string>

class search_record : public base_instance {
public:
    // connection: the device's network SDK handle; newDetail: whether the
    // device supports the new record detail (chooses the day result form).
    search_record(CKvDevice *owner, const std::string &deviceName, void *connection, bool newDetail);
    ~search_record() override;

    int stop() override;

    // Start steps: 0 when the query runs, -3 bad request, -1 refused.
    int start_month(const char *json, kv_status_callback cb, void *user);
    int start_day(const char *json, kv_status_callback cb, void *user);

    static int get_days_in_month(int year, int month);
    // Request records (zero-filled first); false for a request that cannot be read.
    static bool build_month_param(const Json::Value &req, KvNetQueryRecordFileByMonthParam &p);
    bool build_day_param(const Json::Value &req, KvNetQueryRecordFileByDayParam &p);

    record_info *record_index() { return record_info_.get(); }
    uint32_t channel() const { return channel_; }

    // Network SDK callbacks (user pointer: the session).
    static void KvNetQueryRecordDayOutlineCallbackFunEx(const KvNetRecordMonthDay *days, int count, void *user);
    static void KvNetQueryRecordStatusCallbackFun(const void *status, void *user);
    static void KvNetQueryRecordDetailCallbackFunEx(const void *entries, int count, void *user);
    static void KvNetNewQueryRecordDetailCallbackFunEx(const void *entries, int count, void *user);
    static void KvNetQueryRecordExternCallbackExFun(const void *entries, int count, void *user);

private:
    int start_query(bool month, const char *json, kv_status_callback cb, void *user);
    void on_days(const KvNetRecordMonthDay *days, int count);
    void on_status(const void *status);
    void on_details(int form, const void *entries, int count);
    void send(kv_status_callback cb, const char *text);
    // The day search's record copies stay named for a download after the end (see record_info.h).
    void close_copies();

    void *connection_ = nullptr;
    void *query_ = nullptr;
    kv_status_callback monthCallback_ = nullptr;
    kv_status_callback dayCallback_ = nullptr;
    void *user_ = nullptr;
    uint32_t channel_ = 0;
    uint32_t streamType_ = 0;
    std::unique_ptr<record_info> record_info_;
    std::string recordTypeArr_;
    uint64_t copies_ = 0;  // the set of record copies of a day search
    bool newDetail_ = false;
    std::atomic<bool> stopping_{false}; // ends a reporting loop before the session mutex is free
};
