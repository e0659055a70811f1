// The alarm thread of an ONVIF device (push subscription to the alarm server
// or pull-point messages), the decoding of one notification, and the alarm
// switches of the function interface.
#include "onvif_device_session.h"

#include "alarm_server.h"
#include "alarm_text.h"

#include <stdsoap2.h>

#include <cstring>
#include <sys/socket.h>

namespace kv_onvifs {

namespace {

constexpr int kPushTerminationSeconds = 1000;
constexpr int kAlarmWaitSeconds = 5;
constexpr int kPullTimeoutMs = 5000;
constexpr int kPullMessageLimit = 5;

} // namespace

void device::pull_callback(const char *topic, const char *message, void *user)
{
    if (!topic || !message || !user)
        return;
    static_cast<device *>(user)->notify_alarm(topic, message);
}

void device::run_alarm(bool subscriptionPolicy, bool pullPoint)
{
    // The record stays open while this thread runs: a reconnection or logout
    // ends this thread before it closes the record.
    NVC_Dev_s *dev;
    std::string key;
    std::string local;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dev = dev_;
        key = address_;
        local = local_addr_;
    }
    if (!dev)
        return;
    const bool push = subscriptionPolicy && !local.empty();
    // A device that cannot push (no subscription policy, or no local address
    // to push to) is pulled when it offers a pull point.
    const bool pull = !push && pullPoint;
    alarm_server &server = alarm_server::instance();
    if (pull) {
        if (NVC_Event_PullPointSubscription(dev, 0) != 0)
            return;
    } else if (push) {
        server.subscribe(self_, key, true);
        KvNet_EvnetInfo_s info{};
        info.terminationSeconds = kPushTerminationSeconds;
        std::snprintf(info.localIp, sizeof info.localIp, "%s", local.c_str());
        info.localPort = server.local_port();
        if (NVC_Event_SubscribeProcess(dev, &info) != 0) {
            server.subscribe(self_, key, false);
            return;
        }
        NVC_Event_SetSynchronizationPoint(dev);
    } else {
        return;
    }
    while (connected_ && running_) {
        if (pull) {
            wait_event(false, kAlarmWaitSeconds);
            soap *context = nullptr;
            char *endpoint = nullptr;
            if (NVC_Event_PullMsg_CreateSoap(dev, &context, &endpoint) != 0)
                continue;
            {
                std::lock_guard<std::mutex> lock(pull_mutex_);
                pull_soap_ = context;
            }
            if (connected_ && running_)
                NVC_Event_PullMsg_Method(dev, context, endpoint, kPullTimeoutMs, kPullMessageLimit, pull_callback,
                                         this);
            {
                std::lock_guard<std::mutex> lock(pull_mutex_);
                pull_soap_ = nullptr;
            }
            NVC_Event_PullMsg_DestroySoap(&context, &endpoint);
        } else {
            if (connected_ && running_ && wait_event(false, kAlarmWaitSeconds) && connected_)
                NVC_Event_Renew(dev, 0);
        }
    }
    if (running_)
        NVC_Event_UnSubscribe(dev);
    if (push)
        server.subscribe(self_, key, false);
}

void device::shutdown_pull()
{
    std::lock_guard<std::mutex> lock(pull_mutex_);
    if (pull_soap_ && soap_valid_socket(pull_soap_->socket))
        ::shutdown(pull_soap_->socket, SHUT_RDWR);
}

void device::end_alarm_thread()
{
    connected_ = false;
    shutdown_pull();
    {
        std::lock_guard<std::mutex> lock(alarm_wait_mutex_);
        alarm_wait_.notify_all();
    }
    std::thread t;
    {
        std::lock_guard<std::mutex> lock(thread_mutex_);
        t = std::move(alarm_thread_);
    }
    if (t.joinable()) {
        if (t.get_id() == std::this_thread::get_id())
            t.detach();
        else
            t.join();
    }
}

void device::notify_alarm(std::string_view topic, std::string_view message, bool)
{
    uint16_t kind = 0;
    onvif_alarm_report report;
    if (!decode_notification(topic, message, kind, report))
        return;
    if (running_)
        call_alarm(kind, &report, sizeof report);
}

int device::access_alarm(int enable)
{
    alarm_server &server = alarm_server::instance();
    if (enable) {
        if (server.is_running())
            return -1;
        server.start();
        return 0;
    }
    if (!server.is_running())
        return -1;
    server.stop();
    return 0;
}

bool device::query_alarm(const char *key, uint64_t)
{
    alarm_server &server = alarm_server::instance();
    if (!server.is_running())
        server.start();
    server.subscribe(self_, key ? key : "", true);
    return true;
}

bool device::unsubscribe_alarm(const char *key, uint64_t)
{
    alarm_server &server = alarm_server::instance();
    server.subscribe(self_, key ? key : "", false);
    server.stop();
    return true;
}

} // namespace kv_onvifs
