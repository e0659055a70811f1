#pragma once
// Remote firmware upgrade of a logged-in device (or of IP cameras behind it),
// reported to the caller as JSON texts.
#include "base_instance.h"
#include "kv_sdk_wrapper.h"

#include "KvNetMediaTools.h"

#include <cstdint>
#include <string>

namespace Json {
class Value;
}

class upgrade final : public base_instance {
public:
    // connection: the device's network SDK connection handle at creation time.
    upgrade(CKvDevice *owner, const char *deviceName, void *connection);
    ~upgrade() override;

    // The start step: 0 when the transfer runs; -3 bad request, -1 empty
    // file name, unknown file type or refused start, -14 camera kind without
    // channels.
    int start(const char *json, kv_upgrade_callback cb, void *user);
    int stop() override;

    // The upgrade kind of a "file type" text, 0 when unknown.
    static int kind_of(const std::string &fileType);
    // Sets the bits of a "channel" text ("0 5 33") in the mask words; false
    // when the text is empty or "all".
    static bool channel_mask(const std::string &text, uint32_t &word0, uint32_t words[8]);
    // The report text of a network SDK status code.
    static std::string report(uint32_t code, const void *data);

    static void KvNetRemoteUpgradeCallbackFun(uint32_t code, void *data, void *user);

    void *upgrade_handle() const { return upgrade_; }

private:
    void *connection_ = nullptr;
    void *upgrade_ = nullptr;
    kv_upgrade_callback callback_ = nullptr;
    void *user_ = nullptr;
};

// Drives the same remote upgrade for a device from code and reports numeric
// status values through the device's message channel (kind 6).
class CParamRemoteUpgrade {
public:
    CParamRemoteUpgrade() = default;
    virtual ~CParamRemoteUpgrade();

    void set_device(CKvDevice *device) { device_ = device; }

    // kind 7: the plain form; kind 0: the device itself (kind 3 when its login
    // reply has an "UpgradeType", else 0); any other kind: cameras behind the
    // channels of the mask words. -1 while an upgrade runs or without device.
    int StartRemoteUpgrade(const char *path, int channelMask, long kind, int sleepTime, const uint32_t *channelMaskEx);
    int StopRemoteUpgrade();

    static void RemoteUpgradeCallback(uint32_t code, void *data, void *object);
    int RemoteUpgradeEventProcess(uint32_t code, int value);

    void *upgrade_handle() const { return upgrade_; }
    int upgrade_type() const { return upgradeType_; }

private:
    CKvDevice *device_ = nullptr;
    void *upgrade_ = nullptr;
    int upgradeType_ = 0;
};
