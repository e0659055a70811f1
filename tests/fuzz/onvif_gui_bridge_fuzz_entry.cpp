#include "onvif_gui_bridge_fuzz_entry.h"

#include "kv_fuzz_check.h"
#include "onvif_connection.h"
#include "onvif_gui_calls.h"
#include "onvif_param_records.h"
#include "onvif_ptz_control_impl.h"

#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kReplyBytes = 2048;
// Larger than every record the bridge reads (the device record included).
constexpr std::size_t kRecordBytes = 4096;
static_assert(sizeof(LoginRsp) <= kRecordBytes, "the device record fits the answer");

// The adapter: every answer comes from the input.
class fuzz_calls final : public onvif_gui_calls {
public:
    std::vector<std::uint8_t> answer;

    void *connection_start(const KvNetConnectionParam *) override { return this; }
    bool get_dev_info(void *, LoginRsp *rsp, uint32_t length) override
    {
        std::memcpy(rsp, record().data(), std::min<std::size_t>({length, sizeof(LoginRsp), kRecordBytes}));
        return !answer.empty() && answer[0] & 1;
    }
    bool query_param(void *, const KvNetQueryParamParam *q) override
    {
        // The answer as a record of the group (padded as the adapter's is), or as a text.
        const std::vector<std::uint8_t> rec = record();
        const std::string text = answer_text();
        if (q->single_callback)
            q->single_callback(rec.data(), q->user);
        if (q->list_callback) {
            q->list_callback(q->list_item_size == 0 ? static_cast<const void *>(text.c_str()) : rec.data(), q->user);
            q->list_callback(nullptr, q->user);
        }
        return !answer.empty() && answer[0] & 2;
    }
    bool query_param_ex(void *, KvNetQueryParamParamEx *q) override
    {
        if (q->single)
            std::memcpy(q->single, record().data(), std::min<std::size_t>(q->single_size, kRecordBytes));
        return !answer.empty() && answer[0] & 4;
    }
    bool set_param(void *, const KvNetSetParamParam *) override { return !answer.empty() && answer[0] & 8; }
    int ptz_control(void *, uint32_t, PTZControlReq_t *) override { return answer.empty() ? 0 : int8_t(answer[0]); }

private:
    std::vector<std::uint8_t> record() const
    {
        std::vector<std::uint8_t> rec(kRecordBytes, 0);
        std::copy_n(answer.begin(), std::min(answer.size(), rec.size()), rec.begin());
        return rec;
    }
    std::string answer_text() const { return std::string(answer.begin(), answer.end()).c_str(); }
};

bool is_json_object(const char *text)
{
    Json::CharReaderBuilder b;
    Json::Value v;
    std::string errors;
    std::istringstream in(text);
    return Json::parseFromStream(b, in, &v, &errors) && v.isObject();
}

void ignore_status(const char *, void *) {}
void ignore_alarm(const char *, const char *, void *) {}

} // namespace

int kvfuzz_onvif_gui_bridge(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0] % 4;
    const std::uint8_t *rest = data + 1;
    const std::uint8_t *end = data + size;
    const std::uint8_t *zero = std::find(rest, end, 0);
    const std::string json(rest, zero);
    fuzz_calls calls;
    if (zero != end)
        calls.answer.assign(zero + 1, end);
    onvif_gui_calls *previous = onvif_gui_calls::install(&calls);

    onvif_connection conn;
    device_login_param login{};
    login.json = mode == 3 ? json.c_str() : "{}";
    login.status_callback = &ignore_status;
    login.alarm_json_callback = &ignore_alarm;
    login.user = &conn;
    const int logged = conn.login(&login);
    kvfuzz::require(logged == 0 || logged == -3, "login answers 0 or -3");

    if (mode == 0) {
        char reply[kReplyBytes];
        std::memset(reply, 'x', sizeof reply);
        const int r = conn.query_param(json.c_str(), reply, int(sizeof reply));
        kvfuzz::require(r == 0 || r == -1 || r == -3 || r == -6, "query answers 0, -1, -3 or -6");
        if (r == 0)
            kvfuzz::require(reply[0] == 0 || is_json_object(reply), "a query reply is empty or a JSON object");
    } else if (mode == 1) {
        const int r = conn.set_param(json.c_str(), nullptr);
        kvfuzz::require(r == 0 || r == -1 || r == -3, "set answers 0, -1 or -3");
    } else if (mode == 2) {
        onvif_ptz_control_impl ptz;
        for (int i = 0; i < 2; ++i) {
            const int r = ptz(json.c_str(), &conn);
            kvfuzz::require(r == 0 || r == -1 || r == -3, "PTZ answers 0, -1 or -3");
        }
    } else if (logged == 0) {
        const std::string text(calls.answer.begin(), calls.answer.end());
        onvif_connection::connect_callback_fun(101, &conn);
        onvif_connection::alarm_callback_fun(611, const_cast<char *>(text.data()), uint32_t(text.size()), &conn);
        onvif_connection::alarm_callback_fun(191, calls.answer.data(), uint32_t(calls.answer.size()), &conn);
        kvfuzz::require(is_json_object(conn.get_login_rsp().c_str()), "the login reply is a JSON object");
    }
    conn.logout();
    onvif_gui_calls::install(previous);
    return 0;
}
