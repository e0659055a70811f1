#pragma once
// The stream key service of a session on an HTTP(S) login: fetches the key
// identifier and key from the device, and relays the P2P mode of the
// session's relay port to the session as a JSON status.
#include "DevConnection.h"

#include <climits>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kvnet {

class GetPrivateKey : public std::enable_shared_from_this<GetPrivateKey> {
public:
    explicit GetPrivateKey(DevConnection *connection);

    // Blocks until the device answered, the request failed or stop() ran.
    bool get_private_key(std::string &id, std::string &key, bool &version_flag, int &login_type);
    void stop();
    void set_channel(int channel) { channel_ = channel; }

    void register_p2p_mode_listen(void *listener, std::uint16_t port, std::uint32_t kind);
    void unregister_p2p_mode_listen(void *listener);
    void notify_p2p_mode(void *listener, std::uint32_t kind, int mode, const char *regions, const char *current);
    void notify_key_and_id(const std::string &, const std::string &, bool, int) {}

    // Where the session takes its JSON status texts ({"status":"relay mode"}).
    void set_status_sink(std::function<void(std::uint32_t kind, const std::string &json)> sink);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool running_ = true;
    bool answered_ = false;
    std::string reply_;
    DevConnection *connection_;
    int channel_ = 0;
    int last_mode_ = INT_MAX;
    std::function<void(std::uint32_t, const std::string &)> sink_;
};

// The reply parser: "id" and "key" of the first element of "id_keys".
bool parse_private_key_reply(const std::string &body, std::string &id, std::string &key);

} // namespace kvnet
