#include "JsonPage.h"

#include "CKvDevice.h"
#include "KvNetApi.h"
#include "param_fields.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

namespace json_page_impl {

constexpr unsigned web_type = 35;
constexpr unsigned web_kind = 5;
constexpr int done = 1;
constexpr int failed = 0;
constexpr int refused = 2;
constexpr int sdk_refused = 2;
const char *const parse_error_text = "JsonPage json parse err.";

// Saves whose answer is awaited, by a serial number that travels as the
// SDK's user pointer: the SDK may call back after the page or the device is
// gone, so the callback finds its save here or drops the answer.
struct waiting_save {
    CKvDevice *device = nullptr;
    bool async = false;
};

struct registry {
    std::mutex mutex;
    std::condition_variable idle;
    uint64_t next = 1;
    std::map<uint64_t, waiting_save> saves;
    std::map<const CKvDevice *, int> sending; // answers on their way to a device's web channel
};

registry &saves()
{
    static registry *r = new registry; // outlives every late SDK callback
    return *r;
}

void *as_user(uint64_t serial) { return reinterpret_cast<void *>(uintptr_t(serial)); }

Json::Value web_message(const char *text, int length)
{
    Json::Value answer;
    Json::Value msg(Json::objectValue);
    if (length >= 0 && kvparam::parse(std::string(text, std::size_t(length)), answer) && answer.isObject()) {
        const Json::Value data = answer.get("data", Json::Value());
        answer["result"] = data.isObject() ? data.get("result", Json::Value()) : Json::Value();
        msg["ParamData"] = answer;
    } else {
        msg["ParamData"] = parse_error_text;
    }
    msg["Page"] = Json::Int(JsonPage::message);
    return msg;
}

// Runs on the SDK's thread. While an answer goes out its device counts as
// sending, so a logout (forget) waits for it and the device stays alive; the
// lock itself is not held, so the web channel may call the page again.
void on_save_answer(const char *text, int length, void *user)
{
    registry &r = saves();
    CKvDevice *device = nullptr;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.saves.find(uint64_t(uintptr_t(user)));
        if (it == r.saves.end())
            return; // the device logged out, or the save already had its answer
        device = it->second.device;
        r.saves.erase(it);
        if (!text)
            return; // abandoned without an answer: nothing to tell
        ++r.sending[device];
    }
    device->SendMsgToWeb(web_type, web_kind, web_message(text, length));
    std::lock_guard<std::mutex> lock(r.mutex);
    if (--r.sending[device] == 0)
        r.sending.erase(device);
    r.idle.notify_all();
}

void on_query_answer(const char *text, int length, void *user)
{
    if (text && length >= 0 && user)
        static_cast<std::string *>(user)->assign(text, std::size_t(length));
}

bool reads_true(const Json::Value &v)
{
    if (v.isBool())
        return v.asBool();
    int64_t n = 0;
    return (v.isNumeric()) && kvparam::read_number(v, n) && n != 0;
}

} // namespace json_page_impl

namespace jsonpage = json_page_impl;

JsonPage::JsonPage() = default;

JsonPage::~JsonPage() = default;

bool JsonPage::pending_for(const CKvDevice *device)
{
    jsonpage::registry &r = jsonpage::saves();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const auto &entry : r.saves)
        if (entry.second.device == device && entry.second.async)
            return true;
    return false;
}

void JsonPage::forget(const CKvDevice *device)
{
    jsonpage::registry &r = jsonpage::saves();
    std::unique_lock<std::mutex> lock(r.mutex);
    for (auto it = r.saves.begin(); it != r.saves.end();)
        it = it->second.device == device ? r.saves.erase(it) : std::next(it);
    r.idle.wait(lock, [&] { return r.sending.count(device) == 0; });
}

std::string JsonPage::QueryAll(std::string data)
{
    std::string answer = param_answer_err;
    Json::Value parsed;
    if (!m_device || data.empty() || !kvparam::parse(data, parsed))
        return answer;
    KvNetAsyncJsonParam req{};
    req.message = message;
    req.json = data.data();
    req.json_length = uint32_t(data.size());
    req.callback = jsonpage::on_query_answer;
    req.user = &answer;
    KvNetQueryParamJson(m_device->login_handle(), &req);
    return answer;
}

int JsonPage::SaveAll(std::string text)
{
    if (!m_device)
        return jsonpage::failed;
    if (pending_for(m_device))
        return async_pending;
    Json::Value root;
    if (text == "null" || !kvparam::parse(text, root))
        return jsonpage::failed;
    const bool async = root.isObject() && jsonpage::reads_true(root.get("Async", Json::Value()));
    jsonpage::registry &r = jsonpage::saves();
    uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        serial = r.next++;
        r.saves[serial] = jsonpage::waiting_save{m_device, async};
    }
    KvNetAsyncJsonParam req{};
    req.message = message;
    req.json = text.data();
    req.json_length = uint32_t(text.size());
    req.callback = jsonpage::on_save_answer;
    req.user = jsonpage::as_user(serial);
    void *handle = m_device->login_handle();
    int result = jsonpage::failed;
    if (async) {
        req.flag = 1;
        if (KvNetAsyncStartSetParamJson(handle, &req) != 0)
            return async_started; // the answer ends the pending save
        result = async_not_started;
    } else {
        // A refusal for lack of rights is told as such, not as success.
        const int sdk = KvNetSetParamJson(handle, &req);
        result = sdk == jsonpage::sdk_refused ? jsonpage::refused : sdk != 0 ? jsonpage::done : jsonpage::failed;
    }
    std::lock_guard<std::mutex> lock(r.mutex);
    r.saves.erase(serial);
    return result;
}
