#include "upgrade.h"

#include "CKvDevice.h"
#include "kv_wrapper_json.h"
#include "kv_wrapper_log.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr uint32_t upgrade_max_channel = 287;
constexpr uint8_t ipc_in_progress = 0;
constexpr uint8_t ipc_success = 1;
constexpr uint8_t ipc_error = 254;
constexpr uint8_t ipc_failure = 255;
} // namespace

upgrade::upgrade(CKvDevice *owner, const char *deviceName, void *connection)
    : base_instance(owner, kv_kind_upgrade, "upgrade", deviceName), connection_(connection)
{
}

upgrade::~upgrade() { stop(); }

int upgrade::kind_of(const std::string &t)
{
    if (t == "normal")
        return KvNetUpgradePackaged;
    if (t == "quarn ipc")
        return KvNetUpgradeIpcQuarn;
    if (t == "kv ipc" || t == "lumivest ipc")
        return KvNetUpgradeIpc;
    if (t == "98c")
        return KvNetUpgradePackagedV2;
    if (t == "srp6")
        return KvNetUpgradePlain;
    return 0;
}

bool upgrade::channel_mask(const std::string &text, uint32_t &word0, uint32_t words[8])
{
    if (text.empty() || text == "all")
        return false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t blank = text.find(' ', pos);
        if (blank == std::string::npos)
            blank = text.size();
        const std::string piece = text.substr(pos, blank - pos);
        const int n = std::atoi(piece.c_str());
        // Numbers outside 0 to 287 name no channel and are not sent.
        if (n >= 0 && uint32_t(n) <= upgrade_max_channel) {
            if (n < 32)
                word0 |= 1u << n;
            else
                words[n / 32 - 1] |= 1u << (n % 32);
        }
        pos = blank + 1;
    }
    return true;
}

std::string upgrade::report(uint32_t code, const void *data)
{
    Json::Value v;
    switch (code) {
    case KvNetMsgRemoteUpgradeClosed: v["status"] = "upgrade close"; break;
    case KvNetMsgRemoteUpgradeOK: v["status"] = "upgrade ok"; break;
    case KvNetMsgRemoteUpgradeReadFileFail: v["status"] = "read file error"; break;
    case KvNetMsgRemoteUpgradeInvalidFile: v["status"] = "invalid file"; break;
    case KvNetMsgRemoteUpgradePercent:
        v["status"] = "percent";
        v["percent"] = int32_t(reinterpret_cast<intptr_t>(data));
        break;
    case KvNetMsgRemoteUpgradeVerError: v["status"] = "version error"; break;
    case KvNetMsgRemoteUpgrading: v["status"] = "upgrading"; break;
    case KvNetMsgRemoteUpgradeVerSame: v["status"] = "version same"; break;
    case KvNetMsgRemoteUpgradeLanguageError: v["status"] = "language error"; break;
    case KvNetMsgRemoteInUserInterface: v["status"] = "user interface"; break;
    case KvNetMsgRemoteUpgradeIPCPercent: {
        if (!data) {
            v["status"] = "ipc upgrade unknown error";
            break;
        }
        const auto *r = static_cast<const uint8_t *>(data);
        int32_t channel;
        std::memcpy(&channel, r + 4, sizeof channel);
        const uint8_t state = r[8];
        v["channel"] = channel;
        if (state == ipc_in_progress) {
            v["status"] = "ipc upgrade percent";
            v["percent"] = int(r[9]);
        } else if (state == ipc_success) {
            v["status"] = "ipc upgrade success";
        } else if (state == ipc_error) {
            v["status"] = "ipc upgrade error";
        } else if (state == ipc_failure) {
            v["status"] = "ipc upgrade fail";
        } else {
            v["status"] = "ipc upgrade unknown error";
        }
        break;
    }
    case MsgRemoteUpgradeWriteFlashInProgress: v["status"] = "write flash progress"; break;
    default: v["status"] = "unknown error"; break;
    }
    return kvwrap::write_styled(v);
}

int upgrade::start(const char *json, kv_upgrade_callback cb, void *user)
{
    stop();
    Json::Value req;
    if (!kvwrap::parse_object(json, req)) {
        kvwrap::log_line("[%s] call <upgrade start> error:kv_parse_json_error\n", deviceName_.c_str());
        return -3;
    }
    callback_ = cb;
    user_ = user;
    const std::string path = kvwrap::get_text(req, "file name");
    if (path.empty())
        return -1;
    const int kind = kind_of(kvwrap::get_text(req, "file type"));
    if (kind == 0)
        return -1;
    KvNetRemoteUpgradeParamEx p{};
    if (kind == KvNetUpgradeIpcQuarn || kind == KvNetUpgradeIpc) {
        uint32_t words[8] = {};
        if (!channel_mask(kvwrap::get_text(req, "channel"), p.ipc_channels, words))
            return -14;
        std::memcpy(p.ipc_channels_ex, words, sizeof p.ipc_channels_ex);
        p.spare = words[7];
    }
    p.path = path.c_str();
    p.callback = &upgrade::KvNetRemoteUpgradeCallbackFun;
    p.user = this;
    p.type = kind;
    p.pause_ms = int32_t(kvwrap::get_int(req, "sleep time"));
    // Active before the start: the transfer may report at once from its own
    // thread (a missing file), and that report must not be lost.
    set_active(true);
    upgrade_ = KvNetStartRemoteUpgradeEx(connection_, &p);
    set_active(upgrade_ != nullptr);
    kvwrap::log_line("[%s] call <upgrade start> result:%s\n", deviceName_.c_str(), upgrade_ ? "success" : "fail");
    return upgrade_ ? 0 : -1;
}

int upgrade::stop()
{
    if (!is_active() && !upgrade_)
        return 0;
    deactivate_locked();
    if (upgrade_)
        KvNetStopRemoteUpgrade(&upgrade_);
    callback_ = nullptr;
    user_ = nullptr;
    kvwrap::log_line("[%s] call <upgrade stop> result:success\n", deviceName_.c_str());
    return 0;
}

void upgrade::KvNetRemoteUpgradeCallbackFun(uint32_t code, void *data, void *user)
{
    auto *self = static_cast<upgrade *>(user);
    if (!self || !self->is_active() || !self->callback_)
        return;
    const std::string text = report(code, data);
    self->deliver([&] {
        if (self->callback_)
            self->callback_(text.c_str(), nullptr, self->user_);
    });
}

namespace {
constexpr long remote_upgrade_plain = 7;
constexpr long remote_upgrade_device = 0;
constexpr int upgrade_type_device = 0;
constexpr int upgrade_type_cameras = 1;
constexpr std::size_t login_upgrade_type_offset = 224;
constexpr unsigned web_kind_upgrade = 6;
constexpr int camera_state_shift = 16;
} // namespace

CParamRemoteUpgrade::~CParamRemoteUpgrade() { StopRemoteUpgrade(); }

int CParamRemoteUpgrade::StartRemoteUpgrade(const char *path, int channelMask, long kind, int sleepTime,
                                            const uint32_t *channelMaskEx)
{
    if (upgrade_ || !device_)
        return -1;
    KvNetRemoteUpgradeParamEx p{};
    p.path = path;
    p.callback = &CParamRemoteUpgrade::RemoteUpgradeCallback;
    p.user = this;
    p.pause_ms = sleepTime;
    if (kind == remote_upgrade_plain) {
        p.type = KvNetUpgradePlain;
        upgradeType_ = upgrade_type_device;
    } else if (kind == remote_upgrade_device) {
        p.type = device_->device_info_copy()[login_upgrade_type_offset] != 0 ? KvNetUpgradePackaged : 0;
        upgradeType_ = upgrade_type_device;
    } else {
        p.type = int32_t(kind);
        p.ipc_channels = uint32_t(channelMask);
        if (channelMaskEx) {
            std::memcpy(p.ipc_channels_ex, channelMaskEx, sizeof p.ipc_channels_ex);
            p.spare = channelMaskEx[7];
        }
        upgradeType_ = upgrade_type_cameras;
    }
    upgrade_ = KvNetStartRemoteUpgradeEx(device_->login_handle(), &p);
    return upgrade_ ? 0 : -1;
}

int CParamRemoteUpgrade::StopRemoteUpgrade()
{
    if (upgrade_)
        KvNetStopRemoteUpgrade(&upgrade_);
    upgrade_ = nullptr;
    return 0;
}

void CParamRemoteUpgrade::RemoteUpgradeCallback(uint32_t code, void *data, void *object)
{
    auto *self = static_cast<CParamRemoteUpgrade *>(object);
    if (!self)
        return;
    int value = int(reinterpret_cast<intptr_t>(data));
    if (code == KvNetMsgRemoteUpgradeIPCPercent && self->upgradeType_ == upgrade_type_cameras) {
        value = 0;
        if (data) {
            const auto *r = static_cast<const uint8_t *>(data);
            int32_t channel;
            std::memcpy(&channel, r + 4, sizeof channel);
            const int state = int(int8_t(r[8]));
            value = int(uint32_t(channel) | (uint32_t(state) << camera_state_shift));
        }
    }
    self->RemoteUpgradeEventProcess(code, value);
}

int CParamRemoteUpgrade::RemoteUpgradeEventProcess(uint32_t code, int value)
{
    int status = -1;
    if ((code >= KvNetMsgRemoteUpgradeClosed && code <= KvNetMsgRemoteUpgradeInvalidFile) ||
        (code >= KvNetMsgRemoteUpgradeVerError && code <= KvNetMsgRemoteInUserInterface) ||
        code == MsgRemoteUpgradeWriteFlashInProgress)
        status = int(code);
    else if (code == KvNetMsgRemoteUpgradePercent || code == KvNetMsgRemoteUpgradeIPCPercent)
        status = value;
    if (device_) {
        Json::Value v(Json::objectValue);
        v["status"] = status;
        v["upgradetype"] = upgradeType_;
        device_->SendMsgToWeb(code, web_kind_upgrade, v);
    }
    return 1;
}
