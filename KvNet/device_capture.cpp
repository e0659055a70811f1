/*
 * Fetches one still picture from a device and writes it to the path in the caller's parameters.
 * DevCapture does so in the calling thread, over a media socket of its own or over the HTTP API
 * depending on the connection; CAsyncDeviceCapture runs the media exchange on a worker. On the
 * media path a 20-byte request is answered by a message whose payload starts with the picture's
 * length, and the picture bytes then follow on the same socket. The exported C functions at the
 * end wrap the two classes.
 */
#include "device_capture.h"

#include "KvNetConnection.h"
#include "kv_net_log.h"
#include "session_handle.h"

#include "record/WholeFile.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>

namespace kvnet {

namespace {
constexpr std::uint16_t main_capture = 306;
constexpr std::size_t capture_body_bytes = 20;
// The 64-bit value put here fills bytes 12 to 19 and so ends exactly at capture_body_bytes.
constexpr std::size_t capture_value_offset = 12;
constexpr int capture_recv_timeout_ms = 15000;
constexpr char screenshot_target[] = "/API/screenshots/Get";

// Writes the picture to path whole or not at all (a disk that fills leaves
// no cut picture, and a picture there before stays); true when it is there.
bool write_file(const std::string &path, const std::uint8_t *bytes, std::size_t len)
{
    return kvrec::writeWholeFile(path, bytes, len);
}

std::string param_path(const KvNetDevCaptureParam &p)
{
    // The path may fill the whole array without a terminating zero, hence strnlen with the array
    // size.
    return std::string(p.path, strnlen(p.path, sizeof p.path));
}
} // namespace

// Channels count from 0 and names from 1. With 8 local channels, channel 7 is CH8 and channel 8 is
// IP_CH1; with 0 local channels, every channel gets a plain CH name. The 64-bit sum keeps the
// highest 32-bit channel from wrapping to CH0.
std::string capture_channel_name(std::uint32_t channel, std::uint32_t local_channels)
{
    if (local_channels == 0 || channel < local_channels)
        return "CH" + std::to_string(std::uint64_t(channel) + 1);
    return "IP_CH" + std::to_string(std::uint64_t(channel) - local_channels + 1);
}

// Stops at the first character outside the alphabet, padding and line breaks included, and returns
// what was decoded so far. For "TQ==" the values 19 and 16 make 1232 in 12 bits; shifting right by
// 4 yields 77, the letter M, and the 4 bits left over are dropped.
std::vector<std::uint8_t> base64_decode_prefix(const std::string &text)
{
    std::vector<std::uint8_t> out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z')
            v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            v = ch - '0' + 52;
        else if (ch == '+')
            v = 62;
        else if (ch == '/')
            v = 63;
        else
            break;
        // Old bits run out at the top of acc without harm, as at most 12 bits are waiting at a
        // time.
        acc = (acc << 6) | std::uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(std::uint8_t(acc >> bits));
        }
    }
    return out;
}

// Layout: the body's own length at 0, the login value at 4, the channel at 8 and the request value
// at 12.
std::vector<std::uint8_t> capture_request_body(std::uint32_t login_value, const KvNetDevCaptureParam &param)
{
    std::vector<std::uint8_t> body(capture_body_bytes, 0);
    put_u32(body.data(), std::uint32_t(capture_body_bytes));
    put_u32(body.data() + 4, login_value);
    put_u32(body.data() + 8, param.channel);
    put_u64(body.data() + capture_value_offset, param.request_value);
    return body;
}

DevCapture::DevCapture(DevConnection *connection)
    : connection_(connection), in_use_(*connection), tag_(connection->log_tag()), socket_(connection, "capture"),
      client_(kv::http_client::create("DevCapture", true))
{
}

DevCapture::~DevCapture() = default;

// Returns 1 only when the picture has been written. A connection whose login event is not set
// gives 0, whereas the asynchronous class calls wait_login.
int DevCapture::Capture(const KvNetDevCaptureParam &param)
{
    if (!connection_->login_event().wait(0))
        return 0;
    path_ = param_path(param);
    return connection_->IsMediaConnection() ? capture_media(param) : capture_http(param);
}

int DevCapture::capture_media(const KvNetDevCaptureParam &param)
{
    const login_info info = connection_->Info();
    const std::vector<std::uint8_t> body = capture_request_body(info.login_value, param);
    MsgHeadWrap h;
    h.main = main_capture;
    h.size = std::uint32_t(body.size());
    h.seq = next_stream_msg_seq();
    // The request uses the coding bits recorded in the login info.
    h.flags = info.head_flags & flags_coding_mask;
    int result = 0;
    MsgBuf answer;
    if (socket_.Socket(info.ip.c_str(), static_cast<std::uint16_t>(info.port), tag_.c_str(), true) &&
        socket_.SetSendTimeout(scaled(stream_send_timeout_ms)) &&
        socket_.SetRecvTimeout(scaled(capture_recv_timeout_ms))) {
        // Set before connecting because TCP agrees on window scaling during the handshake. The
        // result is ignored; the capture goes on with the default buffer.
        socket_.SetSockOpt(SO_RCVBUF, tool_rcvbuf_bytes, SOL_SOCKET);
        // The answer must match the request in main, sub and seq and carry ack 0 before its first
        // four bytes are read as a length. A length of 0 means no picture and leaves result at 0.
        if (socket_.ConnectTimeout(scaled(stream_connect_timeout_ms)) &&
            socket_.SendAndRecvMsg(h, body.data(), answer, true) && answer.head.main == h.main &&
            answer.head.sub == h.sub && answer.head.seq == h.seq && answer.head.ack == 0 &&
            answer.payload.size() >= 4) {
            const std::uint32_t length = get_u32(answer.payload.data());
            if (length != 0)
                result = receive_picture(length) ? 1 : 0;
        }
    }
    socket_.CloseSocket(__LINE__);
    return result;
}

// The length comes from the device, so it is checked against sync_recv_max before memory is taken
// for it. The file is written only after the whole picture has been received.
bool DevCapture::receive_picture(std::uint32_t length)
{
    if (length > sync_recv_max)
        return false;
    std::vector<std::uint8_t> buffer(length, 0);
    if (!socket_.Recv(buffer.data(), buffer.size()))
        return false;
    return write_file(path_, buffer.data(), buffer.size());
}

int DevCapture::capture_http(const KvNetDevCaptureParam &param)
{
    KvNetHttpDevInfo dev{};
    if (!KvNetGetHttpDevInfo(connection_, &dev, sizeof dev))
        return 0;
    Json::Value req;
    req["version"] = "1.0";
    // analog_channel_num decides where the local names end and the IP_CH names begin.
    req["data"]["channel"] = capture_channel_name(param.channel, dev.analog_channel_num);
    kv::client_info ci;
    ci.target = screenshot_target;
    ci.body = Json::writeString(Json::StreamWriterBuilder(), req);
    ci.is_https = dev.is_https;
    std::string reply;
    // An empty answer carries no picture: nothing was written, so it is a failure.
    if (!HttpAPIRequest(std::move(ci), reply))
        return 0;
    Json::Value root;
    std::string errors;
    Json::CharReaderBuilder rb;
    std::unique_ptr<Json::CharReader> reader(rb.newCharReader());
    // The root must be an object before it is indexed by name, as JsonCpp does not allow that on
    // an array or a plain value. A missing "data" then reads as null and fails the next check.
    if (!reader->parse(reply.data(), reply.data() + reply.size(), &root, &errors) || !root.isObject())
        return 0;
    const Json::Value &data = root["data"];
    if (!data.isObject() || !data["img_data"].isString())
        return 0;
    const std::vector<std::uint8_t> picture = base64_decode_prefix(data["img_data"].asString());
    if (picture.empty())
        return 0;
    return write_file(path_, picture.data(), picture.size()) ? 1 : 0;
}

// True only for status 200 with a body; transport errors, other statuses and missing login data
// all give false.
bool DevCapture::HttpAPIRequest(kv::client_info request, std::string &reply)
{
    std::string cookie, token, ip;
    std::uint32_t port = 0;
    bool https = false;
    bool enc = false;
    std::uint32_t login_type = 0;
    connection_->GetLoginInfo(cookie, token, ip, port, https, enc, login_type);
    // Replaces the value set by capture_http with the one from the login.
    request.is_https = https ? 1 : 0;
    if (cookie.empty() || token.empty() || ip.empty())
        return false;
    kv::login_param lp;
    lp.host = ip;
    lp.port = static_cast<int>(port);
    lp.ip = connection_->log_tag();
    lp.extra[0] = login_type == kv_route_login_type ? 1 : 0;
    lp.pin_key = connection_->Info().device_key();
    client_->set_login_param(std::move(lp));
    client_->set_tokens(cookie, token);
    bool ok = false;
    // Copied because request is moved into post, while stop needs the target afterwards.
    const std::string target = request.target;
    client_->post(std::move(request),
                  [&ok, &reply](const boost::system::error_code &result, const boost::system::error_code &,
                                kv::http_response &res) {
                      if (!result && res.result_int() == 200 && !res.body().empty()) {
                          reply = res.body();
                          ok = true;
                      }
                  },
                  false);
    client_->stop(target.c_str(), false);
    return ok;
}

// ---------------------------------------------------------------------------

CAsyncDeviceCapture::CAsyncDeviceCapture(DevConnection *connection) : media_tool_conn(connection, "async_capture") {}

bool CAsyncDeviceCapture::Start(const KvNetDevCaptureParam &param)
{
    // The copy is made before the worker starts, since run() reads it on the other thread and the
    // caller's record may be gone by then.
    param_ = param;
    return start_worker(RecvFun);
}

void CAsyncDeviceCapture::Stop() { stop_worker(true); }

// Plain function for the worker; session must be the object whose Start launched it.
void CAsyncDeviceCapture::RecvFun(void *session) { static_cast<CAsyncDeviceCapture *>(session)->run(); }

// Uses the media exchange only, with no HTTP branch. A failure at any step is not reported from
// here, it just leaves the file unwritten, and finish() is reached either way.
void CAsyncDeviceCapture::run()
{
    if (wait_login()) {
        const std::vector<std::uint8_t> body = capture_request_body(login_value(), param_);
        MsgHeadWrap h = request_head(main_capture, body.size());
        tool_socket_setup setup;
        setup.recv_timeout_ms = capture_recv_timeout_ms;
        MsgBuf answer;
        if (exchange(setup, h, body.data(), answer) && answer.payload.size() >= 4) {
            const std::uint32_t length = get_u32(answer.payload.data());
            // The same limits as in DevCapture: no picture for 0, and nothing allocated above
            // sync_recv_max.
            if (length != 0 && length <= sync_recv_max) {
                std::vector<std::uint8_t> picture(length, 0);
                if (socket_->Recv(picture.data(), picture.size()))
                    write_file(param_path(param_), picture.data(), picture.size());
            }
        }
    }
    finish();
}

} // namespace kvnet

using kvnet::CAsyncDeviceCapture;
using kvnet::DevCapture;
using kvnet::DevConnection;

// Blocks until the capture has ended; 1 means the picture is on disk, 0 covers null arguments and
// every failure.
extern "C" int KvNetCapture(void *connection, const KvNetDevCaptureParam *param)
{
    if (!connection || !param)
        return 0;
    DevCapture capture(static_cast<DevConnection *>(connection));
    return capture.Capture(*param);
}

// The session returned belongs to the caller, who ends it with KvNetStopCapture.
extern "C" void *KvNetAsyncCapture(void *connection, const KvNetDevCaptureParam *param)
{
    return kvnet::start_session<CAsyncDeviceCapture>(connection, param);
}

extern "C" void KvNetStopCapture(void **capture) { kvnet::stop_session<CAsyncDeviceCapture>(capture); }
