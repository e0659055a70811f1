#include "global_config.h"

#include <cstring>

namespace kvnet {

global_config &global_config::instance()
{
    static global_config config;
    return config;
}

global_config::global_config() { std::memset(&info_, 0, sizeof info_); }

void global_config::set_p2p_server_info(const KvNetP2PServerInfo &info)
{
    std::lock_guard<std::mutex> lock(mutex_);
    info_ = info;
    // The caller's texts need not outlive the call.
    if (info.iot_router)
        iot_router_ = info.iot_router;
    if (info.cache_folder)
        cache_folder_ = info.cache_folder;
    if (info.library_folder)
        library_folder_ = info.library_folder;
    if (info.fourth_text)
        fourth_text_ = info.fourth_text;
    info_.iot_router = iot_router_.c_str();
    info_.cache_folder = cache_folder_.c_str();
    info_.library_folder = library_folder_.c_str();
    info_.fourth_text = fourth_text_.c_str();
    // Fixed-size texts from the caller may lack their terminator.
    info_.main_server[sizeof info_.main_server - 1] = 0;
    info_.second_server[sizeof info_.second_server - 1] = 0;
}

KvNetP2PServerInfo global_config::p2p_server_info() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return info_;
}

std::uint8_t global_config::edition_code() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return info_.edition_code;
}

std::string global_config::iot_router() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return iot_router_;
}

std::string global_config::cache_folder() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return cache_folder_;
}

std::string global_config::library_folder() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return library_folder_;
}

std::string global_config::fourth_text() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fourth_text_;
}

} // namespace kvnet
