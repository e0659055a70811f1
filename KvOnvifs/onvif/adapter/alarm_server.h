#pragma once
// The adapter's receiver of pushed ONVIF notifications: one HTTP listener on
// every local IPv4 address (port chosen by the system), run by the adapter's
// I/O thread. Each connection carries one Notify request, answered 200 (or
// 400 when malformed) and closed; its messages go to the device whose key
// the request's path names (the consumer address handed out at subscription:
// "/onvif_notify_server/<key>"), or, for the bare path, to the device
// registered under the sender's address.
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kv_onvifs {

class device;
class session;

// Table keys of devices known by the key of their consumer address start
// with this mark (address keys never do).
inline constexpr char kConsumerKeyMark[] = "key:";

class alarm_server {
public:
    static alarm_server &instance();
    // Sets the running flag and accepts; reopens the listener after a stop.
    void start();
    // Clears the running flag, closes the listener and every open connection.
    void stop();
    bool is_running() const { return m_running.load(); }
    // Port of the listener; 0 when it cannot be read.
    uint16_t local_port();
    // Only while running: add registers key (the entry of a live device stays,
    // one of a device that is gone is replaced), remove erases it.
    void subscribe(const std::weak_ptr<device> &dev, const std::string &key, bool add);
    // Hands one notification to the device registered under key, or under
    // sender when key is empty (outside the server's lock).
    void notify_alarm(const std::string &sender, const std::string &key, std::string_view topic,
                      std::string_view message);
    // Open connections still listed (ended ones are pruned at each accept and end).
    std::size_t session_count();

private:
    alarm_server();
    void open_listener();
    void start_accept();

    std::atomic<bool> m_running{false};
    boost::asio::ip::tcp::acceptor m_acceptor;
    std::mutex m_acceptor_mutex;                // guards the listener object
    std::mutex m_mutex;                         // guards the table and the connection list
    std::list<std::weak_ptr<session>> m_sessions;
    std::unordered_map<std::string, std::weak_ptr<device>> m_table;
};

} // namespace kv_onvifs
