#include "own_socket_requests.h"

#include "KvNetMsg.h"
#include "media_session_common.h"
#include "sync_media_socket.h"

#include <sys/socket.h>

#include <cstring>
#include <vector>

namespace kvnet {

namespace {

constexpr std::uint16_t ack_busy_code = 50;

// One socket to the device's media port for one exchange; shut when it goes.
// It counts as a call under way in the connection for as long as it lives,
// so a logout meanwhile deletes the connection only after it.
class exchange {
public:
    exchange(DevConnection &conn, const char *purpose) : conn_(conn), in_use_(conn), sock_(&conn, purpose) {}
    ~exchange() { sock_.CloseSocket(__LINE__); }

    // Connects with the request's limits; false when not logged in.
    bool open(bool big_receive_buffer)
    {
        if (!conn_.login_event().is_set())
            return false;
        info_ = conn_.Info();
        if (!sock_.Socket(info_.ip.c_str(), static_cast<std::uint16_t>(info_.port), conn_.log_tag().c_str(), true))
            return false;
        if (!sock_.SetSendTimeout(scaled(own_socket_send_timeout_ms)) ||
            !sock_.SetRecvTimeout(scaled(own_socket_recv_timeout_ms)))
            return false;
        if (big_receive_buffer && !sock_.SetSockOpt(SO_RCVBUF, own_socket_recv_buffer_bytes, SOL_SOCKET))
            return false;
        return sock_.ConnectTimeout(scaled(own_socket_connect_timeout_ms));
    }

    MsgHeadWrap head(std::uint16_t main, std::size_t size) const
    {
        MsgHeadWrap h;
        h.main = main;
        h.sub = 0;
        h.size = static_cast<std::uint32_t>(size);
        h.seq = next_stream_msg_seq();
        h.flags = info_.head_flags & flags_coding_mask;
        return h;
    }

    // Sends and reads one answer; false when the login ended meanwhile, the
    // exchange failed or the answer is not the answer to this request.
    bool ask(const MsgHeadWrap &h, const std::uint8_t *body, MsgBuf &answer)
    {
        if (!conn_.login_event().is_set())
            return false;
        if (!sock_.SendAndRecvMsg(h, body, answer, true))
            return false;
        return answer.head.main == h.main && answer.head.sub == h.sub && answer.head.seq == h.seq;
    }

    bool send_only(const MsgHeadWrap &h, const std::uint8_t *body) { return sock_.SendMsg(h, body, true); }
    bool receive(MsgBuf &answer) { return sock_.RecvMsg(answer); }

    std::uint32_t session_id() const { return info_.login_value; }

private:
    DevConnection &conn_;
    DevConnection::call_scope in_use_;
    KvSyncSocketWrapper sock_;
    login_info info_;
};

bool valid_answer_to(const MsgHeadWrap &h, const MsgBuf &answer)
{
    return answer.head.main == h.main && answer.head.sub == h.sub && answer.head.seq == h.seq;
}

} // namespace

int query_log(DevConnection &conn, const KvNetQueryLogParam &param)
{
    exchange ex(conn, "query_log");
    if (!ex.open(true))
        return 0;
    std::uint8_t body[query_log_body_size] = {};
    put_u32(body, ex.session_id());
    if (param.query) {
        const auto *q = static_cast<const std::uint8_t *>(param.query);
        std::memcpy(body + 8, q, 16);
        std::memcpy(body + 24, q + 16, 8);
    }
    const MsgHeadWrap h = ex.head(main_query_log, sizeof body);
    MsgBuf answer;
    if (!ex.ask(h, body, answer) || answer.head.ack != 0 || !param.callback)
        return 0;
    param.callback(answer.payload.empty() ? nullptr : answer.payload.data(),
                   static_cast<std::uint32_t>(answer.payload.size()), param.user);
    return 1;
}

int export_backup(DevConnection &conn, const KvNetExportBackupParam &param)
{
    exchange ex(conn, "export");
    if (!ex.open(true))
        return 0;
    std::uint8_t body[transfer_open_body_size] = {};
    put_u32(body, ex.session_id());
    const MsgHeadWrap h = ex.head(main_export_backup, sizeof body);
    MsgBuf answer;
    if (!ex.ask(h, body, answer))
        return 0;
    if (answer.head.ack == ack_busy_code)
        return 2;
    if (answer.head.ack != 0 || !param.callback)
        return 0;
    param.callback(answer.payload.empty() ? nullptr : answer.payload.data(),
                   static_cast<std::uint32_t>(answer.payload.size()), param.user);
    return 1;
}

int import_param(DevConnection &conn, const KvNetRemoteParamImportBlock &block)
{
    // The length comes from the caller's block: never read beyond its data area.
    if (block.length > KvNetImportDataCapacity)
        return 0;
    exchange ex(conn, "import");
    if (!ex.open(false))
        return 0;
    std::uint8_t body[transfer_open_body_size] = {};
    put_u32(body, ex.session_id());
    MsgHeadWrap h = ex.head(main_import_param, sizeof body);
    MsgBuf answer;
    if (!ex.ask(h, body, answer))
        return 0;
    if (answer.head.ack != 0)
        return answer.head.ack == ack_busy_code ? 2 : 0;
    const std::size_t total = std::size_t(block.length) + import_head_size;
    std::vector<std::uint8_t> data(total);
    std::memcpy(data.data(), &block, total);
    put_u32(data.data(), static_cast<std::uint32_t>(total));
    h.size = static_cast<std::uint32_t>(total);
    MsgBuf done;
    if (!ex.send_only(h, data.data()) || !ex.receive(done))
        return 0;
    return valid_answer_to(h, done) && done.head.ack == 0 ? 1 : 0;
}

} // namespace kvnet

extern "C" {

int KvNetQueryLog(void *connection, const KvNetQueryLogParam *param)
{
    if (!connection || !param)
        return 0;
    return kvnet::query_log(*static_cast<kvnet::DevConnection *>(connection), *param);
}

int KvNetExportBackupNew(void *connection, const KvNetExportBackupParam *param)
{
    if (!connection || !param)
        return 0;
    return kvnet::export_backup(*static_cast<kvnet::DevConnection *>(connection), *param);
}

int KvNetRemoteParamImportNew(void *connection, const KvNetRemoteParamImportBlock *block)
{
    if (!connection || !block)
        return 0;
    return kvnet::import_param(*static_cast<kvnet::DevConnection *>(connection), *block);
}

int KvNetExportBackup(void *, const void *) { return 0; }

int KvNetRemoteParamImport(void *, const void *) { return 0; }

} // extern "C"
