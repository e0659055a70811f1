// The frame of the kv_* interface: start-up, shut-down, log set-up, the
// device object's calls and the small global calls.
#include "CKvDevice.h"
#include "kv_sdk_wrapper.h"
#include "kv_wrapper_json.h"
#include "kv_wrapper_log.h"
#include "param_router.h"

#include "KvNet.h"
#include "KvPlayer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char sdk_version[] = "1.3.9";
constexpr std::size_t server_address_max = sizeof(KvNetP2PServerInfo::main_server) - 1;
constexpr uint8_t oem_mode_slow_live = 9;
constexpr std::size_t log_path_max = 255;

// Log switch bytes of the network SDK's log record (offsets from 256).
constexpr std::size_t log_switch_net = 0;
constexpr std::size_t log_switch_main_loop = 3;
constexpr std::size_t log_switch_p2p = 12;
constexpr std::size_t log_switch_http = 13;

// When max_size is not 0 and the file is larger, it is deleted first.
void apply_size_rule(const std::string &path, int64_t max_size)
{
    if (max_size == 0)
        return;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && int64_t(st.st_size) > max_size)
        ::unlink(path.c_str());
}

// A log file's path, as its 256-byte field keeps it; empty when it is longer:
// a cut path names another file, or a file in another folder.
std::string log_path(const std::string &directory, const char *file)
{
    std::string path = directory + "/" + file;
    return path.size() > log_path_max ? std::string() : path;
}

} // namespace

extern "C" {

int kv_sdk_wrapper_init(const char *json)
{
    _wrapper_init_param_ param;
    std::memset(&param, 0, sizeof param);
    param.json = json;
    return kv_sdk_wrapper_init_v1(&param);
}

int kv_sdk_wrapper_init_v1(_wrapper_init_param_ *param)
{
    if (!param)
        return 0;
    KvNetP2PServerInfo info;
    std::memset(&info, 0, sizeof info);
    KvPlayInitMoreInfoParam more;
    std::memset(&more, 0, sizeof more);
    std::string router;
    std::string cache;
    std::string library;
    bool changed = false;

    if (param->json) {
        Json::Value req;
        if (!kvwrap::parse_object(param->json, req))
            return -3;
        library = kvwrap::get_text(req, "windows dll path");
        const Json::Value &maxDecode = req["max hardware decode num"];
        if (!maxDecode.isNull())
            KvPlaySetMaxHardwareDecodeNumber(int(kvwrap::get_int(req, "max hardware decode num")));
        if (req.isMember("enable hw render")) {
            KvPlayRegisterPlayInfoParam play;
            std::memset(&play, 0, sizeof play);
            play.hardware_render = kvwrap::get_bool(req, "enable hw render") ? 1 : 0;
            KvPlayRegisterPlayInfo(&play);
        }
        const std::string mainAddr = kvwrap::get_text(req, "vv main server addr");
        const std::string oem = kvwrap::get_text(req, "oem type");
        const std::string region = kvwrap::get_text(req, "region");
        const int64_t mainPort = kvwrap::get_int(req, "vv main server port");
        const bool p2pOff = kvwrap::get_bool(req, "disable_tutk_p2p_mode");
        if (req["kv iot router"].isString())
            router = req["kv iot router"].asString();
        if (req["cache_directory"].isString())
            cache = req["cache_directory"].asString();

        // An address longer than its field is not taken (a cut address would
        // name another server).
        if (!mainAddr.empty() && mainPort != 0 && mainAddr.size() <= server_address_max) {
            std::memcpy(info.main_server, mainAddr.data(), mainAddr.size());
            info.main_port = int32_t(mainPort);
            changed = true;
            const std::string subAddr = kvwrap::get_text(req, "vv sub server addr");
            const int64_t subPort = kvwrap::get_int(req, "vv sub server port");
            if (!subAddr.empty() && subPort != 0 && subAddr.size() <= server_address_max) {
                std::memcpy(info.second_server, subAddr.data(), subAddr.size());
                info.second_port = int32_t(subPort);
            }
        }
        if (oem == "mirad" || oem == "B02") {
            info.edition_code = oem_mode_slow_live;
            changed = true;
        }
        if (region == "region_us") {
            info.region_us = 1;
            changed = true;
        }
        if (p2pOff) {
            info.p2p_mode_off = 1;
            changed = true;
        }
        if (!router.empty()) {
            info.iot_router = router.c_str();
            changed = true;
        }
        if (!cache.empty()) {
            info.cache_folder = cache.c_str();
            changed = true;
        }
        if (!library.empty()) {
            info.library_folder = library.c_str();
            changed = true;
        }
    }
    if (param->value1 != 0) {
        info.init_value1 = param->value1;
        info.init_value2 = param->value2;
        KvNetInitP2PServerInfo(&info);
    } else if (changed) {
        KvNetInitP2PServerInfo(&info);
    }
    if (!cache.empty()) {
        more.cache_folder = cache.c_str();
        KvPlayInitMoreInfo(&more);
    }
    return 0;
}

int kv_sdk_wrapper_uninit(const char *)
{
    uninit_global_param_page();
    kvwrap::close_log_file();
    return 0;
}

int kv_init_log(const char *json)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return -3;
    const std::string directory = kvwrap::get_text(req, "directory");
    const int64_t maxSize = kvwrap::get_int(req, "max size");

    KvNetLogParam net;
    std::memset(&net, 0, sizeof net);
    const std::string netPath = log_path(directory, "KvNetLog.txt");
    const std::string playPath = log_path(directory, "KvPlayLog.txt");
    // Fault change: a folder whose log paths do not fit their fields opens no
    // log file (-2), where the paths cut to 255 characters were created.
    if (netPath.empty() || playPath.empty()) {
        kvwrap::log_line("[] call <init log> error:the log folder of %zu bytes makes a path longer than %zu\n",
                         directory.size(), log_path_max);
        return -2;
    }
    std::memcpy(net.log_path, netPath.data(), netPath.size());
    net.switches[log_switch_net] = kvwrap::get_bool(req, "enable net log") ? 1 : 0;
    net.switches[log_switch_main_loop] = kvwrap::get_bool(req, "enable main loop log") ? 1 : 0;
    net.switches[log_switch_p2p] = kvwrap::get_bool(req, "enable p2p log") ? 1 : 0;
    net.switches[log_switch_http] = kvwrap::get_bool(req, "enable http log") ? 1 : 0;
    net.folder = directory.c_str();
    apply_size_rule(netPath, maxSize);
    KvNetInitLog(&net);

    apply_size_rule(playPath, maxSize);
    KvPlayInitLog(playPath.c_str());
    return 0;
}

int kv_init_log_ex(init_log_ex_param *param)
{
    if (!param)
        return -1;
    const int result = param->json ? kv_init_log(param->json) : -1;
    kvwrap::set_log_callback(param->log_callback);
    return result;
}

void *kv_create_device(void)
{
    auto *device = new CKvDevice();
    CKvDevice::add_device(device);
    return device;
}

int kv_destroy_device(void *dev)
{
    delete CKvDevice::get_device(dev);
    return 0;
}

int kv_device_login(void *dev, const char *json, kv_status_callback status_callback,
                    kv_alarm_json_callback alarm_callback, void *user)
{
    CKvDevice *device = CKvDevice::get_device(dev);
    if (!device)
        return -4;
    device_login_param param;
    std::memset(&param, 0, sizeof param);
    param.device = dev;
    param.json = json;
    param.status_callback = status_callback;
    param.alarm_json_callback = alarm_callback;
    param.user = user;
    return device->login(&param);
}

int kv_device_login_ex(device_login_param *param)
{
    CKvDevice *device = param ? CKvDevice::get_device(param->device) : nullptr;
    if (!device)
        return -4;
    return device->login(param);
}

int kv_device_logout(void *dev)
{
    CKvDevice *device = CKvDevice::get_device(dev);
    if (!device)
        return -4;
    return device->logout();
}

int kv_reset_connection(void *dev)
{
    CKvDevice *device = CKvDevice::get_device(dev);
    if (!device)
        return -4;
    return device->reset_connection();
}

int kv_get_device_type(void *dev)
{
    CKvDevice *device = CKvDevice::get_device(dev);
    return device ? device->device_type() : -1;
}

int kv_get_channel_number(void *dev)
{
    CKvDevice *device = CKvDevice::get_device(dev);
    return device ? device->channel_number() : -1;
}

int kv_get_analogy_channel_number(void *dev)
{
    CKvDevice *device = CKvDevice::get_device(dev);
    return device ? device->analogy_channel_number() : -1;
}

int kv_get_sdk_version(char *buf, int size)
{
    if (!buf || size <= 0)
        return -14;
    std::memset(buf, 0, std::size_t(size));
    if (size < int(sizeof sdk_version))
        return -6;
    std::memcpy(buf, sdk_version, sizeof sdk_version);
    return 0;
}

int kv_clear_resources_shortage(void)
{
    KvPlayClearFlag(1);
    return 0;
}

int kv_play_dynamic_config(const char *json)
{
    if (!json)
        return 0;
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return -3;
    if (!req["max hardware decode num"].isNull())
        KvPlaySetMaxHardwareDecodeNumber(int(kvwrap::get_int(req, "max hardware decode num")));
    return 0;
}

int kv_enable_tutk_many_connection(bool enable)
{
    return KvNetEnableTutkManyConnection(enable ? 1 : 0) != 0 ? -1 : 0;
}

int kv_destroy_p2p_resource_enter_background(void)
{
    KvNetP2PEnterBackgroundDestroy();
    return 0;
}

int kv_cms_register_callback(void *dev, cms_register_callback_param *param)
{
    CKvDevice *device = CKvDevice::get_device(dev);
    if (!device)
        return -5;
    return device->cms_register_callback(param);
}

} // extern "C"
