#pragma once
// Devices of the line answering LAN datagrams (search and change of network
// settings) on loopback addresses 127.0.0.x, all on one free UDP port. Every
// datagram is recorded with the address it was sent to; scripted handlers
// decide the answers (valid, malformed, oversized or none).
#include "KvNetLan.h"
#include "KvNetMsg.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devsim {

struct LanReceived {
    std::string to;                     // the simulated device's address
    std::string from;                   // source address of the datagram
    std::uint16_t from_port = 0;
    kvnet::MsgHeadWrap head;
    std::vector<std::uint8_t> payload;  // the bytes after the head
    std::size_t length = 0;             // whole datagram
};

using Datagram = std::vector<std::uint8_t>;
// Answers to one datagram, sent back to its source in order.
using LanHandler = std::function<std::vector<Datagram>(const LanReceived &)>;

class LanResponder {
public:
    LanResponder();
    ~LanResponder();
    LanResponder(const LanResponder &) = delete;
    LanResponder &operator=(const LanResponder &) = delete;

    // Adds a simulated device address (before start); its handler answers.
    void add(const std::string &address, LanHandler handler);
    // Binds every address on one free port; false when it cannot.
    bool start();
    void stop();
    std::uint16_t port() const { return port_; }

    std::vector<LanReceived> received() const;
    // timeout_ms times the suite's KV_TEST_SLOWDOWN.
    bool wait_received(std::size_t n, int timeout_ms) const;

    // A search answer to req: head (req's main, sub 0, req's seq) and the record.
    static Datagram search_answer(const LanReceived &req, const SearchDevRsp &rsp);
    // A change answer to req: head (req's main, sub 0, req's seq, ack) and a
    // body that begins with `text`.
    static Datagram modify_answer(const LanReceived &req, std::uint16_t ack, const std::string &text);
    // A search answer record with the given address, MAC text and name.
    static SearchDevRsp device(const std::string &ip, const std::string &mac, const std::string &name);

private:
    void run();

    struct Slot {
        std::string address;
        LanHandler handler;
        int fd = -1;
    };
    std::vector<Slot> slots_;
    std::uint16_t port_ = 0;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::vector<LanReceived> received_;
};

} // namespace devsim
