#pragma once
// Which days of a month have recordings, and which recordings a channel has
// within a day: over the media port on a media login, else as one JSON
// request to the device's HTTP API on a task of its own. The request bodies
// and the reply parsers are plain functions over texts.
#include "DevConnection.h"
#include "KvNetSessions.h"
#include "query_set.h"

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv {
class http_client;
struct client_info;
} // namespace kv

namespace kvnet {

constexpr std::size_t month_record_copy_size = 416;
constexpr std::size_t day_record_copy_size = 392;
constexpr std::size_t no_permission_record_size = 256;

// The month request body; false when a selected channel has no identifier
// or the stream value is unknown.
bool build_month_body(const KvNetQueryRecordFileByMonthParam &q, const std::vector<std::string> &channel_ids,
                      std::string &body);
// The day request body; false for an unknown channel or stream value.
bool build_day_body(const KvNetQueryRecordFileByDayParam &q, const std::vector<std::string> &channel_ids,
                    std::string &body);

// records: status 200 with usable data; no_permission: a 400 refusal whose
// "error_code" is "no_permission"; refused: any other parsable 400 reply;
// end: anything else.
enum class search_outcome { records, end, no_permission, refused };

// A month reply: the days with recordings.
search_outcome parse_month_reply(int status, const std::string &body, std::uint16_t year, std::uint8_t month,
                                 std::vector<KvNetRecordMonthDay> &days);

// A day reply in a result form (1 to 5): the records of the first non-empty
// inner array, each of the form's size (56, 76 or 84 bytes); the texts of
// form 5 in `texts` (the records' pointers are set by the caller).
search_outcome parse_day_reply(int status, const std::string &body, int form, std::vector<std::uint8_t> &records,
                               std::size_t &record_size, std::vector<std::string> &texts);

// A device record of the day search in the caller's form: the DST flag only
// where the form carries it (4), the text pointer of form 5 never the device's.
void clear_fields_of_form(int form, std::uint8_t *record);

class KvRecordSearchV1Handle {
public:
    explicit KvRecordSearchV1Handle(DevConnection *connection);
    ~KvRecordSearchV1Handle();
    KvRecordSearchV1Handle(const KvRecordSearchV1Handle &) = delete;
    KvRecordSearchV1Handle &operator=(const KvRecordSearchV1Handle &) = delete;

    bool StartMonth(const KvNetQueryRecordFileByMonthParam &q);
    bool StartDay(const KvNetQueryRecordFileByDayParam &q);
    void Stop();

    void search_month(const KvNetQueryRecordFileByMonthParam &q);
    void search_day(const KvNetQueryRecordFileByDayParam &q);
    bool HttpAPIRequest(const std::string &target, const std::string &body, std::string &reply, int &status);

private:
    void run_task(std::function<void()> task);
    void month_end(const KvNetQueryRecordFileByMonthParam &q);
    void day_end(const KvNetQueryRecordFileByDayParam &q);

    bool media_ = false;
    std::uint32_t query_id_ = 0;
    DevConnection *connection_;
    std::shared_ptr<kv::http_client> client_;
    query_request request_;
    std::vector<std::uint8_t> record_copy_;
    std::thread task_thread_;
    std::function<void()> deferred_task_;

    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopped_ = false;
    bool request_done_ = false;
    bool request_ok_ = false;
    int reply_status_ = 0;
    std::string reply_body_;
};

} // namespace kvnet
