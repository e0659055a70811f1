#include "CloudPushPages.h"

#include "CKvDevice.h"
#include "KvNetApi.h"

#include <algorithm>
#include <atomic>

namespace cloud_push_rows {

using namespace kvparam;

constexpr uint16_t words = 8;

const field cloud_rows[] = {
    text("key_0", 4, 64),
    text("key_1", 68, 64),
    text("secret_0", 196, 64),
    text("secret_1", 260, 64),
    scalar("Enable", 388, kind::u8),
    scalar("CloudType", 389, kind::u8),
    scalar("TimeTrigger", 390, kind::u8),
    scalar("MotionEnable", 391, kind::u8),
    text("DriveName", 392, 32),
    scalar("Channel", 424, kind::u32),
    text("FTPPATH", 428, 36),
    array("Channel_EX", 464, kind::u32, words),
};

const field cloud_mail_rows[] = {
    text("SMTP", 4, 36),
    text("SendEmail", 40, 36),
    text("SendEmailPW", 76, 36),
    text("RecvEmail", 112, 36),
    scalar("Port", 220, kind::u32),
    scalar("SSLSwitch", 224, kind::u8),
    scalar("EmailSwitch", 225, kind::u8),
};

const field wifi_rows[] = {
    scalar("channel", 4, kind::u32),
    scalar("region", 16, kind::u8),
    text("wifiVersion", 17, 39, save::never),
};

const field tolva_head_rows[] = {
    scalar("CloudType", 4, kind::u8),
    text("Dropboxtoken", 5, 128),
    scalar("cloudEnable", 133, kind::u8),
    scalar("HttpsEnable", 134, kind::u8, save::never),
    scalar("SupportVideo", 135, kind::u8, save::never),
    scalar("MaxChnRecNum", 136, kind::u8, save::never),
    scalar("CloudOverwrite", 137, kind::u8),
    scalar("CloudStatus", 138, kind::u8),
    scalar("IntervalTime", 139, kind::u8),
    scalar("VideoType", 140, kind::u8),
    array("ChnRecordEnable", 164, kind::u32, words),
};

const field tolva_record_rows[] = {
    array("ChannelMask", 4, kind::u32, words),
    text("DriveName", 36, 64),
    scalar("MotionEnable", 100, kind::u8),
    scalar("VideoBKFormat", 101, kind::u8),
    scalar("StreamType", 102, kind::u8),
    scalar("RecordTime", 103, kind::u8),
    scalar("MotionRecordEnable", 104, kind::u8),
    scalar("IoAlamRecordEnable", 105, kind::u8),
    scalar("PirRecordEnable", 106, kind::u8),
    scalar("IntelRecordEnable", 107, kind::u8),
};

page_spec tolva_spec()
{
    page_spec s;
    s.message = TolvaCloSto::message;
    s.shape = form::head_list;
    s.head_size = TolvaCloSto::head_size;
    s.record_size = TolvaCloSto::record_size;
    s.head_fields = tolva_head_rows;
    s.head_field_count = count_of(tolva_head_rows);
    s.fields = tolva_record_rows;
    s.field_count = count_of(tolva_record_rows);
    s.list_key = nullptr;
    return s;
}

constexpr uint16_t push_text = 256;

const field push_rows[] = {
    scalar("msg type", 4, kind::i32),
    scalar("device type", 8, kind::i32),
    scalar("push flag", 12, kind::i32),
    scalar("push type", 16, kind::i32),
    scalar("status", 20, kind::i32),
    text("device token", 32, push_text),
    text("channel id", 288, push_text),
    text("api key", 544, push_text),
    text("secret key", 800, push_text),
    text("deviece name", 1056, push_text),
    text("phone name", 1312, push_text),
    text("phone type", 1568, push_text),
};

const field subscription_rows[] = {
    scalar("intellect", 10, kind::u8),
    scalar("hddPush", 11, kind::u8),
    scalar("hddPushSub", 12, kind::u32),
    array("motionAlarm", 76, kind::i32, words),
    array("pirAlarm", 108, kind::i32, words),
    array("videoLoss", 140, kind::i32, words),
    array("ioAlarm", 172, kind::i32, words),
    array("lowPower", 204, kind::i32, words),
    array("smartAlarm", 236, kind::i32, words),
};

std::atomic<uint32_t> last_push_timeout{0};

// Builds a structure afresh from the rows and sends it alone.
int send_fresh(void *handle, uint32_t message, uint32_t size, const field *rows, std::size_t count,
               const Json::Value &root, const context &ctx, uint32_t timeout_ms = 0,
               std::atomic<uint32_t> *sent_timeout = nullptr)
{
    std::vector<uint8_t> s(size, 0);
    if (!store(rows, count, root, s.data(), s.size(), ctx))
        return save_failed;
    put_u32(s.data(), size);
    KvNetSetParamParam p{};
    p.message = message;
    p.single = s.data();
    p.timeout_ms = timeout_ms;
    if (sent_timeout)
        *sent_timeout = timeout_ms;
    return save_result_of(KvNetSetParam(handle, &p));
}

} // namespace cloud_push_rows

namespace cloudpush = cloud_push_rows;
using kvparam::current_only;
using kvparam::single_spec;

NormalCloSto::NormalCloSto() : param_page(current_only(single_spec(message, structure_size, cloudpush::cloud_rows))) {}

NormalCloStoEm::NormalCloStoEm()
    : param_page(current_only(single_spec(message, structure_size, cloudpush::cloud_mail_rows)))
{
}

TolvaWifi::TolvaWifi() : param_page(single_spec(message, structure_size, cloudpush::wifi_rows)) {}

TolvaCloSto::TolvaCloSto() : param_page(cloudpush::tolva_spec()) {}

void TolvaCloSto::render_extra(const uint8_t *, int, Json::Value &obj)
{
    const kvparam::device_state &s = state();
    kvparam::render_rows(cloudpush::tolva_head_rows, s.head, make_context(), obj);
}

int TolvaCloSto::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !parse_save(text, root) || !root.isArray())
        return kvparam::save_failed;
    int64_t cur = 0;
    const Json::Value first = root.empty() ? Json::Value() : root[0];
    if (!first.isNull() && !first.isObject())
        return kvparam::save_failed;
    if (!kvparam::read_number(first.isObject() ? first.get("curCh", Json::Value()) : Json::Value(), cur))
        return kvparam::save_failed;
    const uint64_t c = uint64_t(cur) & 0xFFFFFFFFu;
    // The device-wide values come from that element; one past the end of the
    // text reads as empty, so they are written as 0 (as the record settings do).
    const Json::Value none;
    const Json::Value &source = c < root.size() ? root[Json::ArrayIndex(c)] : none;
    if (!source.isNull() && !source.isObject())
        return kvparam::save_failed;
    kvparam::device_state &s = state();
    std::vector<uint8_t> records;
    if (!edit_records(root, s, records))
        return kvparam::save_failed;
    std::vector<uint8_t> head = s.head;
    if (!kvparam::store_rows(cloudpush::tolva_head_rows, source, head, make_context()))
        return kvparam::save_failed;
    kvparam::put_u32(head.data(), head_size);
    return send(s, message, head, records);
}

bool KvPush::timeout_ms(const Json::Value &root, uint32_t &out)
{
    int64_t ms = 0;
    if (!kvparam::read_number(root.get("time out", Json::Value()), ms))
        return false;
    out = ms == 0 ? 0u : uint32_t(std::clamp<int64_t>(ms, min_timeout_ms, max_timeout_ms));
    return true;
}

uint32_t KvPush::last_timeout_ms() { return cloudpush::last_push_timeout; }

bool KvPush::texts_given(const Json::Value &root)
{
    for (const kvparam::field &f : cloudpush::push_rows)
        if (f.k == kvparam::kind::text && !root.get(f.key, Json::Value()).isString())
            return false;
    return true;
}

int KvPush::SaveAll(std::string text)
{
    Json::Value root;
    uint32_t timeout = 0;
    // A registration names the phone and the push service in full: one
    // without any of its texts is refused, not sent with an empty one.
    if (!m_device || !kvparam::parse(text, root) || !root.isObject() || !texts_given(root) ||
        !timeout_ms(root, timeout))
        return kvparam::save_failed;
    return cloudpush::send_fresh(m_device->login_handle(), message, structure_size, cloudpush::push_rows,
                          kvparam::count_of(cloudpush::push_rows), root, kvparam::context(), timeout,
                          &cloudpush::last_push_timeout);
}

KvPushSubscription::KvPushSubscription()
    : param_page(single_spec(message, structure_size, cloudpush::subscription_rows))
{
}

int KvPushSubscription::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !parse_save(text, root) || !root.isObject())
        return kvparam::save_failed;
    return cloudpush::send_fresh(m_device->login_handle(), message, structure_size, cloudpush::subscription_rows,
                          kvparam::count_of(cloudpush::subscription_rows), root, make_context());
}
