/*
 * Carries a device's network tests to the SDK and their answers back to the client. remote_test()
 * parses the text and stores the callback, and ParamRemoteTest() builds and sends the request. An
 * answer enters at KvRemoteTestCallback(), which finds its object through the user pointer,
 * becomes JSON in RemoteTestEventProcess() and leaves through the device's SendMsgToWeb().
 */
#include "CParamRemoteTest.h"

#include "CKvDevice.h"
#include "kv_wrapper_json.h"
#include "remote_test_format.h"

#include "KvNetLan.h"

namespace {
constexpr unsigned web_kind_remote_test = 7;
// Kept apart from the general -1 so that remote_test() can turn it into the client's -5.
constexpr int refused_text_misfit = -2;
constexpr int kv_refused_text_misfit = -5;
} // namespace

CParamRemoteTest::CParamRemoteTest(CKvDevice *device) : device_(device) {}
CParamRemoteTest::~CParamRemoteTest() = default;

int CParamRemoteTest::ParamRemoteTest(int type, const Json::Value &value)
{
    if (!device_)
        return -1;
    const kvwrap::remote_test_request built = kvwrap::build_remote_test_request(type, value);
    // The device would test the text cut to its field, not the one asked.
    if (!built.misfit.key.empty())
        return refused_text_misfit;
    KvNetRemoteTestParam req{};
    req.type = built.type;
    // Points into built.payload, so built must live until the SDK call below has returned.
    req.data = built.payload.empty() ? nullptr : built.payload.data();
    req.length = uint32_t(built.payload.size());
    if (built.with_callback) {
        req.callback = &CParamRemoteTest::KvRemoteTestCallback;
        req.user = this;
    }
    req.timeout_ms = built.timeout_ms;
    void *handle = device_->login_handle();
    switch (built.call) {
    case kvwrap::remote_test_call::start_ex:
        // Kept in the object because the stop arrives as a separate, later request and needs this
        // handle.
        emailTestHandle_ = KvNetRemoteTestEx(handle, &req);
        return 1;
    case kvwrap::remote_test_call::stop_ex:
        KvNetRemoteTestStopEx(handle, &req, emailTestHandle_);
        return 1;
    case kvwrap::remote_test_call::plain:
        break;
    }
    return KvNetRemoteTest(handle, &req);
}

void CParamRemoteTest::KvRemoteTestCallback(uint16_t type, const char *data, uint32_t length, void *object)
{
    if (object)
        static_cast<CParamRemoteTest *>(object)->RemoteTestEventProcess(type, data, int(length));
}

int CParamRemoteTest::RemoteTestEventProcess(unsigned type, const char *data, int length)
{
    if (!data)
        return 0;
    // These three types are passed on even with no bytes, as length 0; the data pointer must still
    // not be null.
    if (length <= 0 && type != 333 && type != 420 && type != 425)
        return 0;
    const Json::Value answer = kvwrap::remote_test_answer(type, reinterpret_cast<const uint8_t *>(data),
                                                          length > 0 ? std::size_t(length) : 0);
    if (device_)
        device_->SendMsgToWeb(type, web_kind_remote_test, answer);
    return 1;
}

int CKvDevice::remote_test(unsigned type, const char *json, kv_remote_test_callback cb, void *user)
{
    Json::Value request;
    if (!kvwrap::parse_object(json, request))
        return -3;
    // Stored before the request goes out, since an answer may arrive before the call returns. The
    // device has one slot, so a later test's callback replaces this one.
    remoteTestCallback_ = cb;
    remoteTestUser_ = user;
    const int result = remoteTest_ ? remoteTest_->ParamRemoteTest(int(type), request) : -1;
    if (result == refused_text_misfit)
        return kv_refused_text_misfit;
    // Any result from 1 up becomes 0 for the client; 0 and the remaining negative ones become -1.
    return result >= 1 ? 0 : -1;
}

extern "C" int kv_remote_test(void *dev, unsigned int type, const char *json, kv_remote_test_callback cb, void *user)
{
    if (!dev)
        return -4;
    return CKvDevice::get_device(dev)->remote_test(type, json, cb, user);
}
