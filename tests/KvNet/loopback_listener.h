#pragma once
// A TCP listener on loopback for connect tests. Unanswering: its accept queue
// is full, so a further connect is never answered (the kernel drops the SYN),
// like a device that went away mid-route. (A port that refuses:
// kvtest::RefusingPort.)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace kvnettest {

class LoopbackListener {
public:
    enum class Kind { answering, unanswering };

    explicit LoopbackListener(Kind kind)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        const int backlog = kind == Kind::answering ? 4 : 0;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd_, backlog) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        if (kind == Kind::unanswering) {
            filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
            if (filler_ < 0 || ::connect(filler_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
                port_ = 0;
        }
    }
    ~LoopbackListener()
    {
        if (filler_ >= 0)
            ::close(filler_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    // 0 when the listener could not be set up.
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    int filler_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace kvnettest
