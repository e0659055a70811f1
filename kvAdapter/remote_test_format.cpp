#include "remote_test_format.h"

#include "KvTextCut.h"
#include "kv_wrapper_json.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kvwrap {

namespace {

constexpr std::size_t email_short_size = 308;
constexpr std::size_t email_long_size = 1044;
constexpr std::size_t email_short_text = 36;
constexpr std::size_t email_long_text = 128;
constexpr std::size_t account_size = 252;
constexpr std::size_t ftp_size = 128;
constexpr std::size_t channel_mask_size = 48;
constexpr std::size_t maintain_size = 144;
constexpr std::size_t preview_layout_size = 32;
constexpr std::size_t ip_check_size = 72;
constexpr std::size_t wifi_join_size = 236;
constexpr std::size_t channel_check_size = 24;
constexpr std::size_t alg_short_size = 16;
constexpr std::size_t alg_long_size = 261152;
constexpr std::size_t alg_param_text = 261120;
constexpr std::size_t alg_mode_stride = 520;
constexpr std::size_t report_size = 24;
constexpr std::size_t pir_size = 36;
constexpr std::size_t retmsg_size = 504;
constexpr std::size_t wifi_record = 236;
constexpr std::size_t pir_flags_offset = 280;

class payload_writer {
public:
    explicit payload_writer(std::vector<std::uint8_t> &p) : p_(p) {}
    void u8(std::size_t off, std::int64_t v) { p_.at(off) = std::uint8_t(v); }
    void u16(std::size_t off, std::int64_t v)
    {
        const auto x = std::uint16_t(v);
        p_.at(off) = std::uint8_t(x);
        p_.at(off + 1) = std::uint8_t(x >> 8);
    }
    void u32(std::size_t off, std::int64_t v)
    {
        const auto x = std::uint32_t(v);
        for (int i = 0; i < 4; ++i)
            p_.at(off + std::size_t(i)) = std::uint8_t(x >> (8 * i));
    }
    // A text without terminator. One longer than the field is cut before
    // the letter that does not fit whole (never inside it), and the first
    // such key is kept: the request is not sent with a text cut.
    std::size_t text(std::size_t off, std::size_t width, const char *key, const std::string &text)
    {
        const std::size_t n = kvtext::utf8_cut(text, width);
        std::memcpy(&p_.at(off), text.data(), n);
        if (text.size() > width && misfit_ && misfit_->key.empty())
            *misfit_ = remote_test_misfit{key, text.size(), width};
        return n;
    }
    void watch(remote_test_misfit *misfit) { misfit_ = misfit; }

private:
    std::vector<std::uint8_t> &p_;
    remote_test_misfit *misfit_ = nullptr;
};

bool present(const Json::Value &v, const char *key) { return v.isObject() && !v[key].isNull(); }

std::int64_t num(const Json::Value &v, const char *key) { return v.isObject() ? get_int(v, key) : 0; }

std::string txt(const Json::Value &v, const char *key) { return v.isObject() ? get_text(v, key) : std::string(); }

std::int64_t element_number(const Json::Value &e)
{
    if (e.isInt64())
        return e.asInt64();
    if (e.isUInt64())
        return std::int64_t(e.asUInt64());
    if (e.isDouble())
        return std::int64_t(e.asDouble());
    return 0;
}

void email_payload(const Json::Value &v, bool longer, std::vector<std::uint8_t> &p, remote_test_misfit *misfit)
{
    const std::size_t w = longer ? email_long_text : email_short_text;
    p.assign(longer ? email_long_size : email_short_size, 0);
    payload_writer out(p);
    out.watch(misfit);
    out.u16(0, num(v, "SSLSwitch"));
    out.u16(2, num(v, "Port"));
    std::size_t off = 4;
    for (const char *key : {"SMTP", "SendEmail", "RecvEmail", "SendEmailPW"}) {
        out.text(off, w, key, txt(v, key));
        off += w;
    }
    out.u8(off, num(v, "TestType"));
    out.u8(off + 1, num(v, "StopTest"));
    off += 16; // the flags and fourteen zero bytes
    for (const char *key : {"RecvEmail", "RecvEmail_1", "RecvEmail_2", "username"}) {
        out.text(off, w, key, txt(v, key));
        off += w;
    }
}

// "year-month-day ...": each piece as atoi reads it.
void start_time(const std::string &t, payload_writer &out)
{
    const std::size_t d1 = t.find('-');
    const std::size_t d2 = d1 == std::string::npos ? std::string::npos : t.find('-', d1 + 1);
    out.u16(0, std::atoi(t.substr(0, d1).c_str()));
    if (d1 != std::string::npos)
        out.u8(2, std::atoi(t.substr(d1 + 1, d2 == std::string::npos ? std::string::npos : d2 - d1 - 1).c_str()));
    if (d2 != std::string::npos)
        out.u8(3, std::atoi(t.substr(d2 + 1).c_str()));
}

bool algorithm_payload(const Json::Value &v, std::vector<std::uint8_t> &p, remote_test_misfit *misfit)
{
    const std::int64_t sub = num(v, "subType");
    const std::int64_t type = num(v, "type");
    if (sub == 0) {
        p.assign(alg_short_size, 0);
        payload_writer(p).u32(8, type);
        return true;
    }
    if (sub != 1)
        return false;
    p.assign(alg_long_size, 0);
    payload_writer out(p);
    out.watch(misfit);
    out.u32(8, type);
    out.u8(12, 1);
    if (type == 0) {
        out.text(16, 8, "CtrlAlgName", txt(v, "CtrlAlgName"));
        out.u8(24, num(v, "CtrlAlgEnable"));
    } else if (type == 3) {
        // The length tells the bytes that are actually sent.
        out.u32(16, std::int64_t(out.text(32, alg_param_text, "algParam", txt(v, "algParam"))));
        out.text(24, 8, "paramAlgName", txt(v, "paramAlgName"));
    } else if (type == 1) {
        const Json::Value &modes = v["modeParam"];
        for (Json::ArrayIndex i = 0; i < 4; ++i) {
            const Json::Value e = modes.isArray() && i < modes.size() ? modes[i] : Json::Value();
            out.u32(20 + alg_mode_stride * i, num(e, "type"));
            out.text(24 + alg_mode_stride * i, 512, "modeParam.param", txt(e, "param"));
        }
    }
    return true;
}

// Little-endian reads of an answer buffer that is at least as long as read.
class answer_reader {
public:
    answer_reader(const std::uint8_t *p, std::size_t n) : p_(p), n_(n) {}
    unsigned b(std::size_t off) const { return off < n_ ? p_[off] : 0; }
    int sb(std::size_t off) const { return std::int8_t(b(off)); }
    std::uint32_t u32(std::size_t off) const
    {
        return std::uint32_t(b(off)) | std::uint32_t(b(off + 1)) << 8 | std::uint32_t(b(off + 2)) << 16 |
               std::uint32_t(b(off + 3)) << 24;
    }
    std::int32_t i32(std::size_t off) const { return std::int32_t(u32(off)); }
    std::uint64_t u64(std::size_t off) const { return u32(off) | std::uint64_t(u32(off + 4)) << 32; }
    // Up to the first zero byte, never past `end` nor the buffer.
    std::string text(std::size_t off, std::size_t end) const
    {
        end = std::min(end, n_);
        std::string s;
        for (std::size_t i = off; i < end && p_[i]; ++i)
            s.push_back(char(p_[i]));
        return s;
    }
    std::size_t size() const { return n_; }

private:
    const std::uint8_t *p_;
    std::size_t n_;
};

Json::Value algorithm_answer(const answer_reader &r)
{
    Json::Value j(Json::objectValue);
    const unsigned sub = r.b(12);
    const std::int32_t type = r.i32(8);
    j["subType"] = sub;
    j["type"] = type;
    if (sub != 0)
        return j;
    if (type == 0) {
        j["CtrlAlgName"] = r.text(16, r.size());
        j["CtrlAlgEnable"] = r.b(24);
    } else if (type == 1) {
        Json::Value modes(Json::arrayValue);
        for (std::size_t i = 0; i < 4; ++i) {
            Json::Value m(Json::objectValue);
            m["isSet"] = r.u32(16 + alg_mode_stride * i);
            m["type"] = r.u32(20 + alg_mode_stride * i);
            m["param"] = r.text(24 + alg_mode_stride * i, r.size());
            modes.append(m);
        }
        j["modeParam"] = modes;
    } else if (type == 2) {
        j["alg_num"] = r.i32(16);
        Json::Value list(Json::arrayValue);
        for (std::size_t i = 0; i < 8; ++i) {
            Json::Value s(Json::objectValue);
            s["alg_list"] = r.text(24 + 8 * i, 24 + 8 * i + 8);
            s["alg_status"] = r.i32(88 + 4 * i);
            list.append(s);
        }
        j["statusParam"] = list;
    } else if (type == 3) {
        j["paramAlgName"] = r.text(24, r.size());
        j["algParam"] = r.text(32, r.size());
    }
    return j;
}

} // namespace

remote_test_request build_remote_test_request(int type, const Json::Value &v)
{
    remote_test_request req;
    req.type = std::uint16_t(type);
    req.with_callback = true;
    std::vector<std::uint8_t> &p = req.payload;
    payload_writer out(p);
    out.watch(&req.misfit);
    switch (type) {
    case 301:
    case 413:
        email_payload(v, false, p, &req.misfit);
        req.timeout_ms = 60000;
        req.call = remote_test_call::start_ex;
        return req;
    case 412:
        email_payload(v, false, p, &req.misfit);
        req.timeout_ms = 60000;
        req.call = remote_test_call::stop_ex;
        return req;
    case 427:
        email_payload(v, true, p, &req.misfit);
        req.timeout_ms = 60000;
        req.call = remote_test_call::start_ex;
        return req;
    case 302:
        p.assign(account_size, 0);
        out.u8(0, num(v, "ServerAddr"));
        out.text(1, 36, "HostName", txt(v, "HostName"));
        out.text(37, 36, "UserName", txt(v, "UserName"));
        out.text(73, 36, "UserPW", txt(v, "UserPW"));
        out.u8(110, num(v, "s8C112UseLoginFlag"));
        out.u8(111, num(v, "s8UseDDNS"));
        if (present(v, "s8IpType"))
            out.u8(112, num(v, "s8IpType"));
        if (present(v, "s8UserUrl"))
            out.text(124, 128, "s8UserUrl", txt(v, "s8UserUrl"));
        req.timeout_ms = 12000;
        return req;
    case 303:
        return req;
    case 309:
        p.assign(20, 0);
        out.u32(0, num(v, "HddBitmap"));
        out.u32(4, num(v, "ChBitmap"));
        req.timeout_ms = 10000;
        return req;
    case 312:
    case 333:
    case 367:
    case 438:
        req.timeout_ms = 10000;
        return req;
    case 321:
        if (present(v, "RetMsgInfo")) {
            p.assign(retmsg_size, 0);
            out.text(4, 500, "RetMsgInfo", txt(v, "RetMsgInfo"));
        }
        req.timeout_ms = 30000;
        return req;
    case 323:
        p.assign(ftp_size, 0);
        out.text(0, 36, "FtpIpAddr", txt(v, "FtpIpAddr"));
        out.u32(36, num(v, "FtpPort"));
        out.text(40, 36, "FtpLoginName", txt(v, "FtpLoginName"));
        out.text(76, 36, "FtpLoginPwd", txt(v, "FtpLoginPwd"));
        req.timeout_ms = 60000;
        return req;
    case 327:
        req.timeout_ms = 6000;
        return req;
    case 329:
    case 330: {
        p.assign(channel_mask_size, 0);
        out.u32(0, std::int64_t(channel_mask_size));
        out.u32(4, num(v, "ChannelMask"));
        const Json::Value &ex = v["ChannelMask_EX"];
        if (ex.isArray())
            for (Json::ArrayIndex i = 0; i < 8 && i < ex.size(); ++i)
                out.u32(16 + 4 * i, element_number(ex[i]));
        req.timeout_ms = 10000;
        return req;
    }
    case 334: {
        p.assign(maintain_size, 0);
        out.u32(0, std::int64_t(maintain_size));
        const std::int64_t mode = num(v, "mode");
        out.u8(4, mode);
        if (mode == 2) {
            out.u32(8, num(v, "ChannelMask"));
            out.u8(12, num(v, "type"));
        } else if (mode == 1 || mode == 0) {
            out.text(8, 128, "caption", txt(v, "caption"));
            out.u8(136, num(v, mode == 1 ? "EquipMaintain" : "RepaireType"));
            out.u8(137, num(v, mode == 1 ? "MaintainRes" : "ErrorType"));
        }
        req.timeout_ms = 6000;
        return req;
    }
    case 336:
        p.assign(preview_layout_size, 0);
        req.timeout_ms = 10000;
        return req;
    case 337:
        p.assign(preview_layout_size, 0);
        out.u8(0, num(v, "ReqType"));
        out.u8(1, num(v, "ReqSubType"));
        req.timeout_ms = 10000;
        return req;
    case 365:
        p.assign(ip_check_size, 0);
        out.text(8, 32, "IP", txt(v, "IP"));
        req.timeout_ms = 10000;
        return req;
    case 366:
        req.timeout_ms = 30000;
        return req;
    case 403:
    case 420:
    case 425:
        req.timeout_ms = 60000;
        return req;
    case 421:
        p.assign(wifi_join_size, 0);
        out.text(0, 36, "ssid", txt(v, "ssid"));
        out.text(200, 36, "pskValue", txt(v, "pskValue"));
        req.timeout_ms = 60000;
        return req;
    case 422:
        p.assign(channel_check_size, 0);
        out.u32(0, std::int64_t(channel_check_size));
        out.u32(4, num(v, "channel"));
        req.timeout_ms = 60000;
        return req;
    case 436:
        if (!algorithm_payload(v, p, &req.misfit))
            break;
        req.timeout_ms = 12000;
        return req;
    case 626:
        req.timeout_ms = 12000;
        return req;
    case 710:
        p.assign(report_size, 0);
        start_time(txt(v, "startTime"), out);
        out.u8(16, num(v, "alarmType"));
        out.u8(17, num(v, "reportType"));
        out.u8(18, num(v, "censusType"));
        out.u32(20, num(v, "channel"));
        req.timeout_ms = 10000;
        return req;
    case 723:
        p.assign(pir_size, 0xFF);
        out.u32(0, std::int64_t(pir_size));
        req.timeout_ms = 10000;
        return req;
    default:
        break;
    }
    return remote_test_request();
}

std::size_t remote_test_answer_size(unsigned type)
{
    switch (type) {
    case 309: return 16;
    case 321: return retmsg_size;
    case 336:
    case 403: return 40;
    case 337: return 512;
    case 365:
    case 367:
    case 438: return 72;
    case 422:
    case 425: return 24;
    case 436: return alg_long_size;
    case 626: return 264;
    case 710: return 296;
    case 420:
    case 723:
    case 366: return 0;
    default: return retmsg_size;
    }
}

Json::Value remote_test_answer(unsigned type, const std::uint8_t *data, std::size_t length)
{
    const std::size_t size = remote_test_answer_size(type);
    std::vector<std::uint8_t> buf;
    if (size) {
        buf.assign(size, 0);
        if (data)
            std::memcpy(buf.data(), data, std::min(length, size));
    } else if (data) {
        buf.assign(data, data + length);
    }
    const answer_reader r(buf.data(), buf.size());
    Json::Value j(Json::objectValue);
    switch (type) {
    case 309:
        j["HddNO"] = r.b(0);
        j["Process"] = r.b(1);
        j["State"] = r.b(2);
        break;
    case 321:
        j["InfoFlag"] = r.sb(0);
        j["ErrCode"] = r.sb(1);
        j["RetMsg"] = r.text(4, r.size());
        break;
    case 336: {
        j["SplitMode"] = r.b(4);
        j["PreviewMode"] = r.b(5);
        Json::Value list(Json::arrayValue);
        for (std::size_t i = 8; i < 40; ++i)
            list.append(r.b(i));
        j["ChnList"] = list;
        break;
    }
    case 337:
        j["MainType"] = r.b(0);
        j["SubType"] = r.b(1);
        j["RetValue"] = r.i32(4);
        break;
    case 365:
        j["ipValid"] = r.u32(4);
        break;
    case 367:
        j["RetVal"] = r.i32(4);
        break;
    case 438:
        j["RetVal"] = r.u32(4);
        break;
    case 403:
        j["RetMsg"] = r.text(0, r.size());
        j["ErrCode"] = r.i32(36);
        break;
    case 420: {
        const std::size_t count = r.size() / wifi_record;
        j["COUNT"] = Json::UInt(count);
        if (count) {
            Json::Value list(Json::arrayValue);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t base = i * wifi_record;
                const std::size_t end = base + wifi_record;
                Json::Value w(Json::objectValue);
                w["ssid"] = r.text(base, end);
                w["mac"] = r.text(base + 36, end);
                w["security"] = r.text(base + 68, end);
                w["rssi"] = r.i32(base + 196);
                w["pskValue"] = r.text(base + 200, end);
                list.append(w);
            }
            j["DATA"] = list;
        }
        break;
    }
    case 422:
        j["ErrorCode"] = r.i32(4);
        break;
    case 425:
        j["TotalBandWidth"] = double(r.u64(8));
        j["UsedBandWidth"] = double(r.u64(16));
        break;
    case 436:
        j = algorithm_answer(r);
        break;
    case 626:
        j["status"] = r.i32(4);
        break;
    case 710: {
        Json::Value report(Json::arrayValue);
        Json::Value ext(Json::arrayValue);
        for (std::size_t i = 0; i < 32; ++i) {
            report.append(r.i32(8 + 4 * i));
            ext.append(r.i32(136 + 4 * i));
        }
        j["report"] = report;
        j["reportExt"] = ext;
        j["alarmType"] = r.b(0);
        j["version"] = r.b(1);
        j["channel"] = r.u32(4);
        j["filename"] = true;
        break;
    }
    case 723: {
        Json::Value flags(Json::arrayValue);
        const std::int32_t step = r.size() >= 4 ? r.i32(0) : 0;
        if (step > 0)
            for (std::size_t off = pir_flags_offset; off < r.size(); off += std::size_t(step))
                flags.append(r.b(off));
        j["PirFlag"] = flags;
        break;
    }
    case 366:
        break;
    default:
        j["RetVal"] = r.i32(0);
        j["RetMsg"] = r.text(4, r.size());
        break;
    }
    return j;
}

} // namespace kvwrap
