#pragma once
// What the flat request calls share: the query-set of a connection handle,
// the registry that keeps an asynchronous request's callback block alive
// until its stop, and the conversion of record deliveries to the C callbacks.
#include "DevConnection.h"
#include "KvNetApi.h"
#include "query_set.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kvnet {

// The callback block and a copy of the record of one asynchronous request.
struct async_request {
    query_request request;
    std::vector<std::uint8_t> record;
    bool finished = false;        // the transport is done with it (guarded by the registry)
    bool release_posted = false;  // touched on the I/O thread only
    std::uint64_t id = 0;         // unique per block, set by the start
};

// Runs a request on a live connection; 0 for a null connection.
std::uint32_t api_query(void *connection, query_request &request, std::uint16_t main, int kind,
                        std::uint32_t value);

// Sends an asynchronous (list) request built in `req`: on success the block
// is kept under (connection, request number) until the stop, or until the
// transport is done with the request (its last reply or its abandonment);
// the request number, or 0.
std::uint32_t api_async_start(void *connection, std::unique_ptr<async_request> req, std::uint16_t main, int kind);

// Drops the list request of that number (when logged in) and frees its block.
void api_async_stop(void *connection, std::uint32_t request);

// Number of blocks kept (for tests).
std::size_t api_async_pending();

// The low byte of a device layer result, sign-extended.
inline int low_byte(std::uint32_t v) { return static_cast<int>(static_cast<std::int8_t>(v & 0xffu)); }

// Delivery adapters of the record searches.
query_callback record_search_callback(const KvNetQueryRecordParam &p);
// by_end: one-by-one deliveries are gathered and given to an array
// callback with the end call (synchronous searches).
query_callback month_callback(const KvNetQueryRecordFileByMonthParam &p, bool by_end);
query_callback day_callback(const KvNetQueryRecordFileByDayParam &p, bool by_end);

} // namespace kvnet
