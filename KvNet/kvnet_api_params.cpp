// Synchronous parameter requests of the flat interface: parameter queries
// (list and block forms, current and default values), temporary parameters,
// parameter sets, control requests and simple commands. Each runs through the
// connection's query-set and returns when the device answered or the request
// failed.
#include "kvnet_api_requests.h"

#include "kv_net_log.h"

#include <algorithm>
#include <cstring>

using namespace kvnet;

namespace {

constexpr std::uint16_t main_param_set = 216;

// Callbacks of the list form, called during the request.
struct list_form_context {
    KvNetParamCallbackFun single = nullptr;
    KvNetParamCallbackFun item = nullptr;
    void *user = nullptr;
};

void list_form_single(const void *record, std::uint32_t, void *ctx)
{
    auto *c = static_cast<list_form_context *>(ctx);
    c->single(record, c->user);
}

void list_form_item(const void *record, std::uint32_t, void *ctx)
{
    auto *c = static_cast<list_form_context *>(ctx);
    c->item(record, c->user);
}

// Items of the block form: copied into the caller's array while it has room.
struct block_form_context {
    std::uint8_t *list = nullptr;
    std::uint32_t item_size = 0;
    std::uint32_t capacity = 0;
    std::uint32_t index = 0;
};

void block_form_item(const void *record, std::uint32_t len, void *ctx)
{
    auto *c = static_cast<block_form_context *>(ctx);
    if (c->index < c->capacity) {
        std::memcpy(c->list + std::size_t(c->index) * c->item_size, record, std::min(len, c->item_size));
    }
    ++c->index;
}

int query_list_form(void *connection, const KvNetQueryParamParam *p, std::uint16_t main)
{
    if (!connection || !p)
        return 0;
    if (gEnableLoginStatus)
        log_net_error("type=%u size=%u listsize=%u\n", p->message, p->single_size, p->list_item_size);
    list_form_context ctx;
    ctx.single = p->single_callback;
    ctx.item = p->list_callback;
    ctx.user = p->user;
    query_request req;
    req.record = const_cast<KvNetQueryParamParam *>(p);
    req.record_size = sizeof *p;
    if (p->single_size && p->single_callback) {
        req.record_len = p->single_size;
        req.on_record = list_form_single;
    }
    if (p->list_callback) {
        req.list_record_len = p->list_item_size;
        req.on_list = list_form_item;
    }
    req.user = &ctx;
    req.param_no = p->message;
    return low_byte(api_query(connection, req, main, tt_query_param, 0));
}

int query_block_form(void *connection, const KvNetQueryParamParamEx *p, std::uint16_t main)
{
    if (!connection || !p)
        return 0;
    block_form_context ctx;
    ctx.list = static_cast<std::uint8_t *>(p->list);
    ctx.item_size = p->list_item_size;
    ctx.capacity = p->list ? p->list_count : 0;
    query_request req;
    req.record = const_cast<KvNetQueryParamParamEx *>(p);
    req.record_size = sizeof *p;
    if (p->single && p->single_size) {
        req.destination = p->single;
        req.record_len = p->single_size;
    }
    if (p->list && p->list_item_size && p->list_count) {
        req.list_record_len = p->list_item_size;
        req.on_list = block_form_item;
    }
    req.user = &ctx;
    req.param_no = p->message;
    return low_byte(api_query(connection, req, main, tt_query_param_ex, 0));
}

// The layout the query-set reads for a temporary-parameter request: main and
// sub, then the data that goes out (pointer at 8, length at 16).
struct temporary_request {
    std::uint32_t main;
    std::uint32_t sub;
    const void *data;
    std::uint32_t length;
    std::uint32_t reserved;
};
static_assert(sizeof(temporary_request) == 24, "temporary request layout");

} // namespace

extern "C" {

int KvNetQueryParam(void *connection, const KvNetQueryParamParam *param)
{
    return query_list_form(connection, param, main_param_query);
}

int KvNetQueryDefaultParam(void *connection, const KvNetQueryParamParam *param, uint32_t message)
{
    return query_list_form(connection, param, std::uint16_t(message));
}

int KvNetQueryParamEx(void *connection, const KvNetQueryParamParamEx *param)
{
    return query_block_form(connection, param, main_param_query);
}

int KvNetQueryDefaultParamEx(void *connection, const KvNetQueryParamParamEx *param, uint32_t message)
{
    return query_block_form(connection, param, std::uint16_t(message));
}

int KvNetQueryTemporaryParam(void *connection, const KvNetQueryTemporaryParamParam *param)
{
    if (!connection || !param)
        return 0;
    if (gEnableLoginStatus)
        log_net_error("Maintype=%u Subtype=%u size=%u listsize=%u\n", param->main, param->sub, param->data_size,
                      param->list_size);
    temporary_request out{};
    out.main = param->main;
    out.sub = param->sub;
    if (param->list && param->list_size) {
        out.data = param->list;
        out.length = param->list_size;
    }
    query_request req;
    req.record = &out;
    req.record_size = sizeof out;
    req.destination = param->data;
    req.record_len = param->data ? param->data_size : 0;
    list_form_context records;
    if (!param->data && param->record_callback && param->record_size) {
        records.item = param->record_callback;
        records.user = param->user;
        req.list_record_len = param->record_size;
        req.on_list = list_form_item;
        req.user = &records;
    }
    return low_byte(api_query(connection, req, std::uint16_t(param->main), tt_query_temporary_param, 0));
}

int KvNetSetParam(void *connection, const KvNetSetParamParam *param)
{
    if (!connection || !param)
        return 0;
    query_request req;
    req.record = const_cast<KvNetSetParamParam *>(param);
    req.record_size = sizeof *param;
    return low_byte(api_query(connection, req, main_param_set, tt_set_param, 0));
}

int KvNetSetParamEx(void *connection, const KvNetSetParamParamEx *param)
{
    if (!connection || !param)
        return 0;
    query_request req;
    req.record = const_cast<KvNetSetParamParamEx *>(param);
    req.record_size = sizeof *param;
    return low_byte(api_query(connection, req, std::uint16_t(param->main), tt_set_param_ex, 0));
}

int KvNetReqControl(void *connection, KvNetReqControlParam *param)
{
    if (!connection || !param)
        return 0;
    query_request req;
    req.record = param;
    req.record_size = sizeof *param;
    req.reply_buffer = static_cast<std::uint8_t *>(param->reply);
    req.reply_capacity = param->reply ? param->reply_capacity : 0;
    const int r = low_byte(api_query(connection, req, std::uint16_t(param->main), tt_req_control, 0));
    param->reply_length = req.reply_length;
    return r;
}

void KvNetSimpleCmd(void *connection, const KvNetSimpleCmdParam *param)
{
    if (!connection || !param)
        return;
    query_request req;
    req.record = const_cast<KvNetSimpleCmdParam *>(param);
    req.record_size = sizeof *param;
    api_query(connection, req, std::uint16_t(param->main), tt_simple_cmd, 0);
}

} // extern "C"
