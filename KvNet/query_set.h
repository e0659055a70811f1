#pragma once
// Requests of a logged-in media-port connection: parameter, control and
// record-search requests (the query-set). Building a request's payload and
// turning a reply into deliveries are plain functions over bytes, so they are
// tested without a socket; conn_media owns the timers and the maps.
#include "media_param.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace kvnet {

enum timeout_task_type : int {
    tt_ptz_control = 1,
    tt_simple_cmd = 2,
    tt_req_control = 3,
    tt_remote_test = 4,
    tt_query_or_del_picture = 5,
    tt_query_param = 6,
    tt_query_param_ex = 7,
    tt_query_temporary_param = 8,
    tt_query_record = 9,
    tt_query_record_ex = 10,
    tt_new_query_record_ex = 11,
    tt_async_query_record = 12,
    tt_async_query_record_ex = 13,
    tt_set_param = 14,
    tt_set_param_ex = 15,
    tt_query_param_json = 16,
    tt_set_param_json = 17,
    tt_async_query_param_json = 18,
    tt_async_set_param_json = 19,
    tt_sync_month = 20,
    tt_sync_day = 21,
    tt_async_month = 22,
    tt_async_day = 23,
};

constexpr std::uint32_t query_default_timeout_ms = 25000;
constexpr std::uint32_t query_long_timeout_ms = 30000;
constexpr std::size_t query_record_block = 152;    // search records sent from offset 4
constexpr std::size_t ptz_record_size = 44;
constexpr std::size_t ptz_reply_copy = 32;
constexpr std::uint16_t ptz_reply_sub = 52;
constexpr std::uint16_t ack_busy = 50;
constexpr std::uint16_t sub_remote_test = 723;
constexpr std::uint16_t sub_record_outline = 102;
constexpr std::uint16_t sub_record_detail = 101;
constexpr std::uint16_t sub_record_detail_alt = 104;
constexpr std::uint16_t sub_record_day_ext = 106;
constexpr std::uint16_t sub_record_status = 105;
constexpr std::uint16_t main_param_query = 211;
constexpr std::uint16_t main_record_query = 111;
constexpr std::uint16_t main_record_query_new = 112;
constexpr std::uint16_t main_list_429 = 429;
constexpr std::uint16_t main_status_367 = 367;
constexpr std::size_t outline_record_size = 12;
constexpr std::size_t detail_record_size = 56;
constexpr std::size_t new_detail_record_size = 76;
constexpr std::size_t ext_detail_record_size = 84;
constexpr std::size_t ext_detail_pointer_offset = 76;
constexpr std::size_t status_367_record_size = 72;
constexpr std::size_t busy_record_size = 256;

// One call of a request's delivery callback. `records` is empty with count 0
// for the end call (and for the empty delivery of an abandoned request).
struct query_delivery {
    std::uint16_t main = 0;
    std::uint16_t sub = 0;
    std::uint16_t ack = 0;
    const std::uint8_t *data = nullptr;
    std::size_t length = 0;
    std::size_t record_length = 0;  // size of one record; 0 for a raw payload
    std::size_t count = 0;          // records in data (1 for one by one)
    bool end = false;               // the closing call with no record
    bool abandoned = false;         // the transport dropped the request (stop, logout, lost link)
    bool busy = false;              // the zeroed status record of an ack-50 reply
    bool ok = true;                 // layout 9 of main 429: ack was 0
};
using query_callback = std::function<void(const query_delivery &)>;

// The request the caller hands over by address; it must outlive the call.
// `record` is the caller's record, read by kind at the offsets of its
// layout. Everything else tells where replies go.
struct query_request {
    void *record = nullptr;
    std::size_t record_size = 0;            // bytes readable at record
    query_callback callback;                // records, texts and list replies
    std::uint32_t record_layout = 0;        // layout code of list deliveries
    bool busy_callback = false;             // an ack-50 list reply first gets the busy record
    bool end_flag = false;                  // main 429: the first reply ends the request
    std::uint8_t *reply_buffer = nullptr;   // kind 3, 8: the reply's payload is copied here
    std::uint32_t reply_capacity = 0;
    std::uint32_t reply_length = 0;         // bytes copied, set by the reply
    // Parameter kinds 6, 7, 8.
    void *destination = nullptr;
    std::uint32_t record_len = 0;
    record_callback on_record = nullptr;
    std::uint32_t list_record_len = 0;
    record_callback on_list = nullptr;
    void *user = nullptr;
    std::uint32_t param_no = 0;
};

bool is_list_kind(int kind);
bool is_known_kind(int kind);
// Time-out of a single request of this kind, read from its record.
std::uint32_t query_timeout_ms(int kind, const query_request &req);

struct query_message {
    std::uint16_t main = 0;
    std::uint16_t sub = 0;
    std::vector<std::uint8_t> payload;
};
// Builds the message of a request; false when the record is missing, too
// short for the kind's layout or the kind is unknown.
bool build_query_message(int kind, std::uint16_t main, std::uint32_t value, const query_request &req,
                         query_message &out);

std::vector<std::uint8_t> build_month_query(const std::uint8_t *record, std::size_t size);
std::vector<std::uint8_t> build_day_query(const std::uint8_t *record, std::size_t size);

// Handles a reply to a single request: 1 success, 0 failure, 2 busy.
std::uint32_t handle_single_reply(int kind, query_request &req, std::uint16_t main, std::uint16_t sub,
                                  std::uint16_t ack, const std::uint8_t *payload, std::size_t len,
                                  std::uint16_t request_sub);

// Delivers a list reply (or the records of a synchronous search) to the
// callback; the layout comes from the request.
void deliver_records(const query_request &req, std::uint32_t layout, std::uint16_t request_main,
                     std::uint16_t request_sub, std::uint16_t main, std::uint16_t sub, std::uint16_t ack,
                     const std::uint8_t *payload, std::size_t len);

// Whether a list request stays open after this reply.
bool list_stays_open(const query_request &req, std::uint16_t request_main, std::uint16_t reply_main);

// Which map a reply looks in first (true: the single map, then the list map
// for 111, 112, 429 and for 211 of sub 723).
enum class reply_route { single, single_then_list, list };
reply_route route_of_reply(std::uint16_t main, std::uint16_t sub);

} // namespace kvnet
