#pragma once
// Remote network tests of one device: builds the device's binary request from
// the JSON keys of a test type, sends it over the device's connection, and
// reports each answer as JSON through CKvDevice::SendMsgToWeb (kind 7).
#include <cstdint>

#include <json/value.h>

class CKvDevice;

class CParamRemoteTest {
public:
    explicit CParamRemoteTest(CKvDevice *device);
    virtual ~CParamRemoteTest();
    CParamRemoteTest(const CParamRemoteTest &) = delete;
    CParamRemoteTest &operator=(const CParamRemoteTest &) = delete;

    // 1 or more when the network SDK took the request; the e-mail tests give
    // 1 whatever the SDK answered; -1 without a device; -2, with nothing
    // sent, when a text is longer than its field of the request.
    int ParamRemoteTest(int type, const Json::Value &value);
    // Answer callback given to the network SDK (user: this object).
    static void KvRemoteTestCallback(uint16_t type, const char *data, uint32_t length, void *object);
    // Turns an answer into JSON and reports it; 0 when the answer is dropped.
    int RemoteTestEventProcess(unsigned type, const char *data, int length);

private:
    CKvDevice *device_;
    uint32_t emailTestHandle_ = 0;
};
