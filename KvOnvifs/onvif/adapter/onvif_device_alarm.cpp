// The alarm thread of an ONVIF device (push subscription to the alarm server
// or pull-point messages), the decoding of one notification, and the alarm
// switches of the function interface.
#include "onvif_device_session.h"

#include "alarm_server.h"
#include "alarm_text.h"
#include "onvif/onvif_text.h"

#include <openssl/rand.h>
#include <stdsoap2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>

namespace kv_onvifs {

namespace {

// Life asked of a push subscription; the device may grant less.
constexpr int kPushTerminationSeconds = 1000;
// Life assumed when the device's reply does not tell the one it granted.
constexpr int kDefaultLifeSeconds = 60;
// A device that took no subscription is asked again six times this later;
// after a refusal of the credentials the thread sleeps as long at a time.
constexpr int64_t kRetryMs = 5000;
constexpr int kPullTimeoutMs = 5000;
constexpr int kPullMessageLimit = 5;
// Wait before each pull.
constexpr int64_t kPullWaitMs = 5000;
// The shortest PullMessages time-out the client layer sends.
constexpr int64_t kShortestPullMs = 1000;
// Time that a renewal's exchange is given beside a wait and a pull.
constexpr int64_t kRenewMarginMs = 1000;
// The status of a call whose credentials the camera refused.
constexpr int kRefused = 401;

std::atomic<unsigned> g_time_scale{1};

int64_t scaled(int64_t ms)
{
    const int64_t scale = g_time_scale.load();
    return std::max<int64_t>(1, ms / std::max<int64_t>(1, scale));
}

// A push subscription is renewed this often: it is the only sign that the
// camera still has it (one that forgot it after a clock correction or an
// event-service restart pushes nothing and says nothing), so a lost one is
// found, and made again, within this time.
constexpr int64_t kPushRenewMs = 5000;

// Milliseconds after a subscription or renewal was asked for at which it is
// renewed: half its life, so that a lost or slow renewal leaves time for
// another before the device ends the subscription, and for a push
// subscription at most kPushRenewMs. The life counts from when the device
// took the request, so the wait counts from before the request went out,
// not from its (perhaps late) reply.
int64_t renew_after_ms(int life_seconds, bool push)
{
    const int64_t half = int64_t(life_seconds) * 1000 / 2;
    return scaled(push ? std::min(half, kPushRenewMs) : half);
}

// 32 hex digits from the system's random source (the key of a consumer address).
std::string random_key()
{
    unsigned char bytes[16] = {};
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        for (unsigned char &b : bytes)
            b = static_cast<unsigned char>(std::rand());
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

int life_of(const NVC_Dev_s *dev)
{
    return dev->subscriptionSeconds > 0 ? dev->subscriptionSeconds : kDefaultLifeSeconds;
}

// A round of a pull point is a wait and a pull, each at most a quarter of
// the pull point's life: one of 20 s or more waits 5 s and pulls with a 5 s
// time-out; a shorter one (cameras that grant 10 s or 5 s) takes shorter
// rounds, so that a renewal, made between two rounds, still comes within
// its life, and every round pulls.
int64_t pull_wait_ms(int life_seconds)
{
    return std::min(scaled(kPullWaitMs), std::max<int64_t>(1, scaled(int64_t(life_seconds) * 1000) / 4));
}

int pull_timeout_ms(int life_seconds)
{
    return int(std::max(kShortestPullMs, std::min(scaled(kPullTimeoutMs), scaled(int64_t(life_seconds) * 1000) / 4)));
}

// Milliseconds before a pull point's end at which it is renewed: half its
// life, and never less than one round and a renewal (the next chance to renew).
int64_t pull_renew_lead_ms(int life_seconds)
{
    const int64_t round = pull_wait_ms(life_seconds) + pull_timeout_ms(life_seconds) + kRenewMarginMs;
    return std::max(scaled(int64_t(life_seconds) * 1000 / 2), round);
}

} // namespace

void set_alarm_time_scale(unsigned scale)
{
    g_time_scale = std::max(1u, scale);
}

void device::pull_callback(const char *topic, const char *message, void *user)
{
    if (!topic || !message || !user)
        return;
    static_cast<device *>(user)->notify_alarm(topic, message);
}

bool device::wait_alarm_ms(int64_t ms)
{
    std::unique_lock<std::mutex> lock(alarm_wait_mutex_);
    alarm_wait_.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(0, ms)),
                         [this] { return !running_.load() || !connected_.load(); });
    return running_ && connected_;
}

device::alarm_mode device::subscribe_events(NVC_Dev_s *dev, bool push, const std::string &key,
                                            const std::string &consumer_key, const std::string &local)
{
    alarm_server &server = alarm_server::instance();
    // What is stored belongs to a subscription that is over.
    std::memset(dev->subscriptionAddress, 0, sizeof dev->subscriptionAddress);
    dev->subscriptionSeconds = 0;
    dev->subscriptionLeft = 0;
    if (push) {
        server.subscribe(self_, key, true);
        server.subscribe(self_, kConsumerKeyMark + consumer_key, true);
        KvNet_EvnetInfo_s info{};
        info.terminationSeconds = kPushTerminationSeconds;
        std::snprintf(info.localIp, sizeof info.localIp, "%s", local.c_str());
        info.localPort = server.local_port();
        std::snprintf(info.consumerPath, sizeof info.consumerPath, "onvif_notify_server/%s", consumer_key.c_str());
        const int rc = NVC_Event_SubscribeProcess(dev, &info);
        if (rc == 0) {
            NVC_Event_SetSynchronizationPoint(dev);
            return alarm_mode::push;
        }
        server.subscribe(self_, key, false);
        server.subscribe(self_, kConsumerKeyMark + consumer_key, false);
        if (rc == kRefused) {
            note_refused_credentials();
            return alarm_mode::none;
        }
        // A pull point would be one more subscription on the device, whose
        // address is as likely too long.
        if (rc == kNvcAddressTooLong)
            return alarm_mode::unaddressable;
        // What the camera did create of the refused subscription is ended
        // before the pull point takes its place.
        if (dev->subscriptionAddress[0])
            NVC_Event_UnSubscribe(dev);
    }
    // A pull point is tried whatever the capabilities say: the event service's
    // description no longer declares WSPullPointSupport.
    const int rc = NVC_Event_PullPointSubscription(dev, 0);
    if (rc == 0 && dev->subscriptionAddress[0])
        return alarm_mode::pull;
    if (rc == kNvcAddressTooLong)
        return alarm_mode::unaddressable;
    if (rc == kRefused)
        note_refused_credentials();
    return alarm_mode::none;
}

int device::pull_once(NVC_Dev_s *dev, int timeout_ms)
{
    soap *context = nullptr;
    char *endpoint = nullptr;
    if (NVC_Event_PullMsg_CreateSoap(dev, &context, &endpoint) != 0)
        return -1;
    {
        std::lock_guard<std::mutex> lock(pull_mutex_);
        pull_soap_ = context;
    }
    int rc = -1;
    if (connected_ && running_)
        rc = NVC_Event_PullMsg_Method(dev, context, endpoint, timeout_ms, kPullMessageLimit, pull_callback, this);
    {
        std::lock_guard<std::mutex> lock(pull_mutex_);
        pull_soap_ = nullptr;
    }
    NVC_Event_PullMsg_DestroySoap(&context, &endpoint);
    return rc;
}

void device::run_alarm(bool subscriptionPolicy, bool)
{
    // A reconnection or logout ends this thread before it closes the record;
    // the thread holds the record all the same, since a logout on another
    // thread may take this thread to join while the connection thread, not
    // yet ended, closes the record.
    const unsigned generation = alarm_generation_.load();
    std::shared_ptr<NVC_Dev_s> record;
    std::string key;
    std::string local;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        record = record_;
        key = address_;
        local = local_addr_;
    }
    NVC_Dev_s *dev = record.get();
    if (!dev)
        return;
    // Connected, running, and no newer alarm thread meant to take over.
    auto live = [&] { return connected_ && running_ && alarm_generation_.load() == generation; };
    // The consumer address carries a key of this thread's own: a push finds
    // the device by it from whatever address the camera sends.
    const std::string consumer_key = random_key();
    // Push needs the subscription policy and a local address the device can
    // post to; otherwise, or when the device refuses it, events are pulled.
    const bool push_possible = subscriptionPolicy && !local.empty();
    alarm_server &server = alarm_server::instance();
    using clock = std::chrono::steady_clock;
    alarm_mode mode = alarm_mode::none;
    clock::time_point renew_at;
    int life = kDefaultLifeSeconds;
    // A pull point's renewal: a lead before the end that a reply asked at
    // `asked` left it (`left` seconds).
    auto pull_renew_at = [](clock::time_point asked, int left, int granted) {
        return asked + std::chrono::milliseconds(scaled(int64_t(left) * 1000)) -
               std::chrono::milliseconds(pull_renew_lead_ms(granted));
    };
    auto subscribe = [&] {
        const auto asked = clock::now();
        mode = subscribe_events(dev, push_possible, key, consumer_key, local);
        if (mode != alarm_mode::none)
            event_call_answered();
        // Each try would leave one more subscription on the device, none of
        // which the client could end: this thread asks for none again (the
        // next login tries once more).
        if (mode == alarm_mode::unaddressable) {
            std::printf("<run_alarm> %s handed out a subscription address longer than %d bytes: no alarms from it "
                        "until its next login\n",
                        key.c_str(), kNvcUriBytes - 1);
            std::fflush(stdout);
        }
        life = life_of(dev);
        renew_at = mode == alarm_mode::pull ? pull_renew_at(asked, life, life)
                                            : asked + std::chrono::milliseconds(renew_after_ms(life, true));
    };
    // A call refused with the session's credentials stops every later one
    // of this thread: each would be one more refusal (cameras lock an
    // account after a few), and the connection thread, told at once, finds
    // whether the device is still logged in. The next login starts a new
    // alarm thread.
    auto refused = [&](int rc) {
        if (rc == kRefused)
            note_refused_credentials();
        return credentials_refused_.load();
    };
    // An event service that refuses the credentials is asked nothing more:
    // the thread waits for its end (the next login starts another one).
    if (!events_refused_)
        subscribe();
    // Renews the subscription (kept); one the device lost is ended and made
    // again, and one whose renewal the credentials lost stays lost (lost).
    enum class renewal { kept, lost, stop };
    auto renew = [&] {
        const auto asked = clock::now();
        const int renewed = NVC_Event_Renew(dev, uint64_t(life));
        if (renewed == 0) {
            event_call_answered();
            renew_at = mode == alarm_mode::pull ? pull_renew_at(asked, life, life)
                                                : asked + std::chrono::milliseconds(renew_after_ms(life, true));
            return renewal::kept;
        }
        if (!live())
            return renewal::stop;
        if (refused(renewed))
            return renewal::lost;
        // The subscription is lost: end what may be left of it on the device
        // (a camera that forgot it refuses, which changes nothing) and make a new one.
        const int ended = NVC_Event_UnSubscribe(dev);
        if (!live())
            return renewal::stop;
        if (mode == alarm_mode::push) {
            server.subscribe(self_, key, false);
            server.subscribe(self_, kConsumerKeyMark + consumer_key, false);
        }
        if (refused(ended)) {
            mode = alarm_mode::none;
            return renewal::lost;
        }
        subscribe();
        return renewal::lost;
    };
    while (live()) {
        if (credentials_refused_ || events_refused_ || mode == alarm_mode::unaddressable) {
            if (!wait_alarm_ms(scaled(kRetryMs * 6)))
                break;
            continue;
        }
        if (mode == alarm_mode::none) {
            // The device took no subscription: try again later.
            if (!wait_alarm_ms(scaled(kRetryMs * 6)))
                break;
            subscribe();
            continue;
        }
        if (mode == alarm_mode::push) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(renew_at - clock::now());
            if (!wait_alarm_ms(left.count()))
                break;
            if (clock::now() >= renew_at && renew() == renewal::stop)
                break;
            continue;
        }
        if (!wait_alarm_ms(pull_wait_ms(life)))
            break;
        // Fault change: the pull point was never renewed, as if each pull
        // kept it. A camera that keeps the termination time it gave dropped
        // it then, and the alarms until a new one was made were lost: it is
        // renewed before the end its last reply named, and pulled in the
        // same round, also when its life is shorter than a round of 5 s
        // waits and pulls (every round then renews).
        if (clock::now() >= renew_at) {
            const renewal r = renew();
            if (r == renewal::stop)
                break;
            if (r == renewal::lost)
                continue;
        }
        const auto asked = clock::now();
        const int rc = pull_once(dev, pull_timeout_ms(life));
        if (!live())
            break;
        if (refused(rc))
            continue;
        if (rc == 0) {
            event_call_answered();
            if (dev->subscriptionLeft > 0)
                renew_at = pull_renew_at(asked, dev->subscriptionLeft, life);
            continue;
        }
        // A camera that lost the pull point (its event service restarted)
        // refuses every later pull, and alarms would stop until the next
        // login: after a failed pull a renewal tells, and a pull point it
        // finds gone is made again.
        if (renew() == renewal::stop)
            break;
    }
    if (running_ && (mode == alarm_mode::push || mode == alarm_mode::pull) && !credentials_refused_
        && !events_refused_)
        NVC_Event_UnSubscribe(dev);
    if (mode == alarm_mode::push) {
        server.subscribe(self_, key, false);
        server.subscribe(self_, kConsumerKeyMark + consumer_key, false);
    }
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
    ++alarm_generation_;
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

int device::channel_of_source_locked(std::string_view token) const
{
    if (token.empty() || !dev_ || !dev_->services || !dev_->services->device)
        return -1;
    const NVC_Device_Capa_s *d = dev_->services->device;
    if (d->channelProfiles)
        for (int c = 0; c < d->channelCount; ++c) {
            const NVC_Channel_s &slot = d->channelProfiles[c];
            for (int e = 0; slot.entries && e < slot.entryCount; ++e)
                if (token == slot.entries[e].vscToken || token == slot.entries[e].vscSourceToken)
                    return c;
        }
    // A profile outside the channel table: the channel its token belongs to.
    for (int i = 0; dev_->profiles && i < dev_->profileCount; ++i) {
        const NVC_Profile_s &p = dev_->profiles[i];
        if (token == p.vscToken || token == p.vscSourceToken)
            return nvc::groupChannel(p.token, d->channelCount, d->channelProfiles);
    }
    return -1;
}

void device::notify_alarm(std::string_view topic, std::string_view message, bool)
{
    uint16_t kind = 0;
    onvif_alarm_report report;
    if (!decode_notification(topic, message, kind, report))
        return;
    // The channel is the one whose profiles name the message's video source.
    const std::string_view token = source_token(message);
    if (!token.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        const int channel = channel_of_source_locked(token);
        if (channel >= 0)
            report.channel = channel;
    }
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
