#include "media_tools_common.h"

#include "task_pool.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>

namespace kvnet {

bool make_dirs(const std::string &path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p.empty())
        return false;
    for (std::size_t pos = 1; pos <= p.size(); ++pos) {
        if (pos != p.size() && p[pos] != '/')
            continue;
        const std::string level = p.substr(0, pos);
        struct stat st {};
        if (::stat(level.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return false;
            continue;
        }
        if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

media_tool_conn::media_tool_conn(DevConnection *connection, const char *tag)
    : connection_(connection), socket_(std::make_unique<KvSyncSocketWrapper>(connection, tag)),
      tag_(connection ? connection->log_tag() : std::string())
{
}

media_tool_conn::~media_tool_conn() = default;

bool media_tool_conn::start_worker(void (*fn)(void *))
{
    running_ = true;
    if (task_add(fn, this) != 0) {
        running_ = false;
        return false;
    }
    worker_started_ = true;
    return true;
}

void media_tool_conn::stop_worker(bool set_event)
{
    {
        std::lock_guard<std::mutex> lock(socket_mutex_);
        running_ = false;
        socket_->KillSocket(__LINE__);
    }
    if (set_event || !connection_->logged_in())
        event_.set();
    if (worker_started_)
        done_.wait(-1);
}

bool media_tool_conn::wait_login()
{
    {
        std::lock_guard<std::mutex> lock(socket_mutex_);
        socket_->CloseSocket(__LINE__);
    }
    while (running_ && !connection_->logged_in()) {
        if (event_.wait(scaled(login_wait_slice_ms)))
            return false;
    }
    return running_ && connection_->logged_in() && !event_.is_set();
}

MsgHeadWrap media_tool_conn::request_head(std::uint16_t main, std::size_t size) const
{
    MsgHeadWrap h;
    h.main = main;
    h.sub = 0;
    h.ack = 0;
    h.size = std::uint32_t(size);
    h.seq = next_stream_msg_seq();
    h.flags = connection_->Info().head_flags & flags_coding_mask;
    return h;
}

std::uint32_t media_tool_conn::login_value() const { return connection_->Info().login_value; }

bool media_tool_conn::exchange(const tool_socket_setup &setup, MsgHeadWrap head, const std::uint8_t *payload,
                               MsgBuf &answer)
{
    const login_info info = connection_->Info();
    {
        // The stop holds this mutex while it shuts the socket down: a socket
        // made after the stop began is never used.
        std::lock_guard<std::mutex> lock(socket_mutex_);
        if (!running_)
            return false;
        if (!socket_->Socket(info.ip.c_str(), static_cast<std::uint16_t>(info.port), tag_.c_str(), true))
            return false;
    }
    if (!socket_->SetSendTimeout(scaled(setup.send_timeout_ms)) || !socket_->SetRecvTimeout(scaled(setup.recv_timeout_ms)))
        return false;
    socket_->SetSockOpt(SO_RCVBUF, setup.rcvbuf_bytes, SOL_SOCKET);
    if (!socket_->ConnectTimeout(scaled(stream_connect_timeout_ms)) || !connection_->logged_in() || !running_)
        return false;
    if (!socket_->SendAndRecvMsg(head, payload, answer, true))
        return false;
    return answer.head.main == head.main && answer.head.sub == head.sub && answer.head.seq == head.seq;
}

bool media_tool_conn::request_accepted(std::uint16_t main, const std::uint8_t *payload, std::size_t size)
{
    const MsgHeadWrap h = request_head(main, size);
    MsgBuf answer;
    const tool_socket_setup setup{};
    return exchange(setup, h, payload, answer) && answer.head.ack == 0;
}

bool media_tool_conn::retry_pause()
{
    {
        std::lock_guard<std::mutex> lock(socket_mutex_);
        socket_->CloseSocket(__LINE__);
    }
    if (!running_)
        return false;
    return !event_.wait(scaled(tool_retry_pause_ms)) && running_;
}

} // namespace kvnet
