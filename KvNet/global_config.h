#pragma once
// The SDK-wide configuration: the P2P server information handed in by the
// device SDK wrapper, with owned copies of its texts.
#include "KvNet.h"

#include <mutex>
#include <string>

namespace kvnet {

class global_config {
public:
    static global_config &instance();

    void set_p2p_server_info(const KvNetP2PServerInfo &info);
    // Copy of the stored record; its text pointers point at the owned strings
    // and stay valid until the next set_p2p_server_info.
    KvNetP2PServerInfo p2p_server_info() const;
    std::uint8_t edition_code() const;

    std::string iot_router() const;
    std::string cache_folder() const;
    std::string library_folder() const;
    std::string fourth_text() const;

private:
    global_config();

    mutable std::mutex mutex_;
    KvNetP2PServerInfo info_;
    std::string iot_router_;
    std::string cache_folder_;
    std::string library_folder_;
    std::string fourth_text_;
};

} // namespace kvnet
