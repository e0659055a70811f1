#pragma once
// JSON pass-through (429): the caller's JSON text goes to the device
// unchanged through the network SDK's JSON calls. A query answers the
// device's text as it arrived; a save runs synchronously, or asynchronously
// when "Async" reads true, and the device's answer reaches the web message
// channel (code 35, kind 5) of the device that started the save.
//
// SaveAll: 1 done, 2 refused for lack of rights, 0 failed, -1 asynchronous
// save started, -2 not started,
// -3 this device still has an asynchronous save pending (other devices may
// start their own). A pending save belongs to its device: its answer goes to
// that device only, and is dropped once the device has logged out or an
// abandoned request ends it without an answer.
#include "CParamBase.h"

#include <cstdint>
#include <string>

class JsonPage : public CParamBase {
public:
    JsonPage();
    ~JsonPage() override;
    std::string QueryAll(std::string data) override;
    int SaveAll(std::string text) override;
    void forget(const CKvDevice *device) override;

    static constexpr uint32_t message = 429;
    static constexpr int async_started = -1;
    static constexpr int async_not_started = -2;
    static constexpr int async_pending = -3;

    // Whether the device has an asynchronous save pending (for tests).
    static bool pending_for(const CKvDevice *device);
};
