// Login, supervision, status codes, channel status report, device
// information, clock and logout of an ONVIF device.
#include "onvif_device_session.h"

#include "KvTextCut.h"
#include "adapter_text.h"
#include "io_context.h"
#include "onvif_rtsp_live.h"

#include "play/TaskPool.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv_onvifs {

namespace {

constexpr int kOpenTimeoutSeconds = 5;
constexpr int kLocalAddrPollMs = 5000;
constexpr int kLocalAddrUnknown = 155;
constexpr int kRefusedCode = 401;
// The camera's address, user name or password is longer than the open
// record holds.
constexpr int kTextTooLong = -2;

// A camera's own text into a field of the login answer: a longer one keeps
// the letters that fit whole (the answer's fields are narrower than the
// camera's).
template <std::size_t N, std::size_t M> void copy_text(char (&dst)[N], const char (&src)[M])
{
    kvtext::copy_cut(dst, N, src, strnlen(src, M));
}

// The device whose callback runs on this thread (logout from inside it must not wait for itself).
thread_local const device *t_in_callback = nullptr;

} // namespace

std::shared_ptr<device> device::create()
{
    std::shared_ptr<device> d(new (std::nothrow) device());
    if (d)
        d->self_ = d;
    return d;
}

device::~device()
{
    stop_registered_streams(true);
    close_record();
}

// ---- accessors -------------------------------------------------------------

std::string device::address() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return address_;
}

int device::port() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return port_;
}

std::string device::user_name() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return user_;
}

std::string device::password() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return password_;
}

std::string device::local_address() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return local_addr_;
}

bool device::media_osd() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (dev_ && dev_->media2)
        return media2_capa_.osd != 0;
    return media_capa_.osd != 0;
}

// ---- callbacks -------------------------------------------------------------

bool device::enter_callback()
{
    std::lock_guard<std::mutex> lock(calls_mutex_);
    if (!running_)
        return false;
    ++calls_in_flight_;
    return true;
}

void device::leave_callback()
{
    std::lock_guard<std::mutex> lock(calls_mutex_);
    if (--calls_in_flight_ == 0)
        calls_idle_.notify_all();
}

// Runs cb(args..., user) outside every lock, counted as a call in flight.
template <class Cb, class... Args> void device::call_out(Cb device::*member, Args... args)
{
    Cb cb;
    void *user;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cb = this->*member;
        user = user_data_;
    }
    if (!cb || !enter_callback())
        return;
    const device *outer = t_in_callback;
    t_in_callback = this;
    cb(args..., user);
    t_in_callback = outer;
    leave_callback();
}

void device::call_status(uint32_t code)
{
    call_out(&device::status_cb_, code);
}

void device::call_alarm(uint16_t kind, void *data, uint32_t length)
{
    call_out(&device::alarm_cb_, kind, data, length);
}

void device::LoginStatusFun(uint32_t code)
{
    if (running_)
        call_status(code);
}

// ---- login and logout ------------------------------------------------------

void device::login(const KvNetConnectionParam &param)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        address_ = param.ip_or_id ? param.ip_or_id : "";
        port_ = static_cast<int>(param.port);
        user_ = param.user ? param.user : "";
        password_ = param.password ? param.password : "";
        user_data_ = param.user_data;
        alarm_cb_ = param.alarm_callback;
        status_cb_ = param.simple_status_callback;
    }
    {
        std::lock_guard<std::mutex> lock(calls_mutex_);
        running_ = true;
    }
    std::lock_guard<std::mutex> lock(thread_mutex_);
    auto self = self_.lock();
    conn_thread_ = start_thread([self] { self->run_conn(); });
}

void device::logout()
{
    stop_registered_streams(true);
    {
        std::lock_guard<std::mutex> lock(calls_mutex_);
        connected_ = false;
        running_ = false;
        ++alarm_generation_;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        addresses_.clear();
    }
    shutdown_pull();
    {
        std::lock_guard<std::mutex> l1(conn_wait_mutex_);
        conn_wait_.notify_all();
    }
    {
        std::lock_guard<std::mutex> l2(alarm_wait_mutex_);
        alarm_wait_.notify_all();
    }
    std::thread alarm;
    std::thread conn;
    {
        std::lock_guard<std::mutex> lock(thread_mutex_);
        alarm = std::move(alarm_thread_);
        conn = std::move(conn_thread_);
    }
    for (std::thread *t : {&alarm, &conn}) {
        if (!t->joinable())
            continue;
        if (t->get_id() == std::this_thread::get_id())
            t->detach(); // a callback of this device's own thread: it ends by itself
        else
            t->join();
    }
    // Callbacks in flight on other threads (alarm server, task pool) end before logout returns.
    {
        std::unique_lock<std::mutex> lock(calls_mutex_);
        const int own = t_in_callback == this ? 1 : 0;
        calls_idle_.wait(lock, [&] { return calls_in_flight_ <= own; });
    }
    close_record();
    std::lock_guard<std::mutex> lock(mutex_);
    clock_ = KvNet_SysTemDateAndTime_s{};
    time_zone_ = 0;
}

void device::reset()
{
    logout();
    {
        std::lock_guard<std::mutex> lock(calls_mutex_);
        running_ = true;
    }
    std::lock_guard<std::mutex> lock(thread_mutex_);
    auto self = self_.lock();
    conn_thread_ = start_thread([self] { self->run_conn(); });
}

void device::set_record_locked(NVC_Dev_s *dev)
{
    record_.reset(dev, [](NVC_Dev_s *d) { nvc_dev_close(d); });
    dev_ = dev;
}

void device::close_record()
{
    std::shared_ptr<NVC_Dev_s> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old = std::move(record_);
        record_.reset();
        dev_ = nullptr;
    }
    old.reset(); // closes it, unless an ending alarm thread still holds it
}

bool device::wait_event(bool connection, int seconds)
{
    if (seconds <= 0)
        return running_;
    std::mutex &m = connection ? conn_wait_mutex_ : alarm_wait_mutex_;
    std::condition_variable &cv = connection ? conn_wait_ : alarm_wait_;
    std::unique_lock<std::mutex> lock(m);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The alarm thread also wakes when the connection is lost, so that a
    // reconnection does not wait for its sleep to end.
    const bool stopped = cv.wait_until(lock, deadline, [this, connection] {
        return !running_.load() || (!connection && !connected_.load()) || (connection && supervise_now_.load());
    });
    if (connection && supervise_now_.exchange(false))
        return running_;
    return !stopped;
}

void device::note_refused_credentials()
{
    refusals_ += 1;
    credentials_refused_ = true;
    supervise_now_ = true;
    std::lock_guard<std::mutex> lock(conn_wait_mutex_);
    conn_wait_.notify_all();
}

void device::settle_refusal(int rc, unsigned refusalsBefore)
{
    if (rc == kRefusedCode) {
        refusals_ += 1;
        credentials_refused_ = true; // the alarm thread's last request must not follow
    } else if (rc == 0 && refusals_.load() == refusalsBefore) {
        // The credentials hold. Only the alarm thread's event calls set the
        // flag the pass finds: a first such refusal is a stray one, and the
        // alarm thread goes on; a second with no event call answered between
        // is the event service refusing the credentials the device service
        // takes, which stays known until the next login. Cleared again, the
        // alarm thread would ask it at every pass, each time a refusal more.
        if (credentials_refused_.exchange(false) && ++event_refusals_while_credentials_hold_ >= 2)
            events_refused();
    }
}

// ---- the connection thread -------------------------------------------------

int device::channel_count_locked() const
{
    if (!dev_ || !dev_->services || !dev_->services->device)
        return 0;
    const NVC_Device_Capa_s *d = dev_->services->device;
    return d->channelCount != 0 ? d->channelCount : d->relayOutputCount;
}

void device::reconnect_wait(uint32_t extra)
{
    connected_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        addresses_.clear();
    }
    stop_registered_streams(false);
    end_alarm_thread(); // it uses the record without the device mutex
    close_record();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        clock_ = KvNet_SysTemDateAndTime_s{};
    }
    time_zone_ = 0;
    if (running_) {
        connected_ = false;
        if (extra != 0)
            LoginStatusFun(extra);
        LoginStatusFun(kStatusFailed);
    }
    supervise_now_ = false; // asked for the session that just ended: the next attempt keeps its interval
    wait_event(true, kSuperviseSeconds);
}

void device::refresh_stream_uris_locked()
{
    if (!dev_)
        return;
    if (dev_->media2 && media2_preference_)
        NVC_Get_tr2_StreamUriNew(dev_);
    else
        NVC_GetStreamUriNew(dev_);
}

// Reads capabilities and profiles into the record (device mutex held by the caller).
bool device::refresh_profiles(bool strict)
{
    if (!dev_)
        return false;
    if (dev_->media2 && media2_preference_) {
        const int capa = NVC_Get_Media2ServiceCapbility(dev_, &media2_capa_);
        const int prof = NVC_Get_Profiles2(dev_);
        return prof == 0 && (!strict || capa == 0);
    }
    const int capa = NVC_Get_ServiceCapbility(dev_, &media_capa_);
    const int prof = NVC_Get_profiles(dev_);
    return capa == 0 && prof == 0;
}

void device::run_conn()
{
    while (running_) {
        bool open;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open = dev_ != nullptr;
        }
        if (!open) {
            LoginStatusFun(kStatusConnecting);
            KvNet_RetVal_t ret{};
            if (!login_http_or_https(ret)) {
                reconnect_wait(ret.code == kRefusedCode ? kStatusRefused : 0);
                continue;
            }
            bool policy = false;
            bool pull = false;
            bool ok;
            bool eventsRefused = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                const int capResult = ask_event_capabilities(policy, pull);
                // Whether the refusal is the event service's alone shows once
                // the profiles, which need the credentials too, are read.
                eventsRefused = capResult == kRefusedCode;
                KvNet_SysTemDateAndTime_s clock{};
                ok = NVC_Get_Service(dev_) == 0 && NVC_Get_SystemDateAndTime(dev_, &clock) == 0 &&
                     (eventsRefused || events_answered(capResult, policy, pull));
                if (ok)
                    clock_ = clock;
            }
            if (!ok) {
                reconnect_wait(0);
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                int offset = 0;
                convert_device_time_zone(clock_, offset);
                time_zone_ = offset;
                ok = refresh_profiles(false);
                if (ok) {
                    previous_profiles_ = dev_->profileCount;
                    const int r = dev_->media2 && media2_preference_ ? NVC_Get_tr2_StreamUriNew(dev_)
                                                                     : NVC_GetStreamUriNew(dev_);
                    ok = r == 0;
                }
            }
            if (!ok) {
                reconnect_wait(0);
                continue;
            }
            if (eventsRefused)
                events_refused();
            notify_status(true, policy, pull);
            LoginStatusFun(kStatusLoggedIn);
            tell_events_refused();
            access_info();
        }
        while (running_) {
            int channels;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                channels = channel_count_locked();
            }
            bool failed = false;
            if (channels >= 2) {
                bool policy = false;
                bool pull = false;
                const unsigned refusals = refusals_.load();
                std::unique_lock<std::mutex> lock(mutex_);
                const int rc = dev_ ? NVC_Get_Service(dev_) : -1;
                if (rc == kRefusedCode)
                    settle_refusal(rc, refusals);
                // An event service that refused the credentials is not asked again.
                const bool asked = rc == 0 && !events_refused_;
                const int capResult = asked ? ask_event_capabilities(policy, pull) : 0;
                failed = rc != 0 || (asked && capResult != kRefusedCode && !events_answered(capResult, policy, pull));
                if (!failed) {
                    free(dev_->profiles);
                    dev_->profiles = nullptr;
                    dev_->profileCount = 0;
                    clear_channel_info();
                    failed = !refresh_profiles(true);
                    // The profiles need the credentials: read, they hold.
                    if (!failed)
                        settle_refusal(0, refusals);
                }
                if (!failed && capResult == kRefusedCode)
                    events_refused();
                if (!failed) {
                    if (previous_profiles_ == 0 || handle_channel_info()) {
                        previous_profiles_ = dev_->profileCount;
                        refresh_stream_uris_locked();
                    }
                    subscription_policy_ = policy;
                    pull_point_ = pull;
                }
                lock.unlock();
                if (!failed) {
                    access_info();
                    bool started;
                    {
                        std::lock_guard<std::mutex> tl(thread_mutex_);
                        started = alarm_thread_.joinable();
                    }
                    if (!started)
                        notify_status(true, policy, pull);
                }
            } else {
                const unsigned refusals = refusals_.load();
                std::lock_guard<std::mutex> lock(mutex_);
                int rc = dev_ ? NVC_Get_Service(dev_) : -1;
                // Many cameras answer GetServices to anyone: after a refusal
                // only a call that needs the credentials tells whether they
                // still hold. Refused, the device goes offline and logs in
                // again; answered, the alarm thread goes on.
                if (rc == 0 && credentials_refused_) {
                    KvNet_DevInfo_s info{};
                    rc = NVC_Get_DeviceInfo(dev_, &info);
                }
                failed = rc != 0;
                settle_refusal(rc, refusals);
            }
            if (failed) {
                reconnect_wait(0);
                break;
            }
            tell_events_refused(); // a refusal this pass weighed
            wait_event(true, kSuperviseSeconds);
        }
    }
    connected_ = false;
}

// A camera whose event service alone cannot be reached (a port the client
// does not get to, a service that is down) is still one to view and to
// steer: the pass goes on without events, the alarm thread trying its
// subscription again later, and the log says so once. A refusal of the
// credentials is weighed by the caller (events_refused).
bool device::events_answered(int rc, bool &subscriptionPolicy, bool &pullPoint)
{
    if (rc == 0) {
        if (events_unreachable_ || events_refused_)
            std::printf("<%s>:(%d) the event service of %s answers again\n", __func__, __LINE__, address_.c_str());
        events_unreachable_ = false;
        events_refused_ = false;
        return true;
    }
    if (rc == kRefusedCode)
        return false;
    subscriptionPolicy = pullPoint = false;
    if (!events_unreachable_)
        std::printf("<%s>:(%d) the event service of %s does not answer (error %d): logged in without events\n",
                    __func__, __LINE__, address_.c_str(), rc);
    std::fflush(stdout);
    events_unreachable_ = true;
    return true;
}

int device::ask_event_capabilities(bool &subscriptionPolicy, bool &pullPoint)
{
    subscriptionPolicy = pullPoint = false;
    const int rc = NVC_Event_GetCap(dev_, &subscriptionPolicy, &pullPoint);
    // A camera that refuses the event service's own form of the question may
    // still answer the device service's form there; one that refused the
    // credentials would only refuse them again at the same address.
    if (rc == 0 || rc == kRefusedCode)
        return rc;
    return NVC_Event_GetCap_tds(dev_, &subscriptionPolicy, &pullPoint);
}

// A camera whose event service alone refuses the credentials (an account
// without the right to events, a service with users of its own) is still
// one to view and to steer: it logs in, or stays logged in, without events,
// and the log and the operator are told so once, not at every login that
// finds it so (the caller by tell_events_refused: this runs under the
// device's lock).
void device::events_refused()
{
    if (!events_refused_.exchange(true)) {
        std::printf("<%s>:(%d) the event service of %s refuses the credentials its device service takes: "
                    "without events until the next login\n",
                    __func__, __LINE__, address_.c_str());
        std::fflush(stdout);
        events_refusal_untold_ = true;
    }
    events_unreachable_ = false;
}

void device::tell_events_refused()
{
    if (events_refusal_untold_.exchange(false))
        LoginStatusFun(kStatusEventsRefused);
}

void device::notify_status(bool start, bool subscriptionPolicy, bool pullPoint)
{
    if (!start || !running_) {
        connected_ = false;
        return;
    }
    end_alarm_thread();
    credentials_refused_ = false;
    event_refusals_while_credentials_hold_ = 0;
    supervise_now_ = false;
    connected_ = true;
    std::lock_guard<std::mutex> lock(thread_mutex_);
    if (!running_) {
        connected_ = false;
        return;
    }
    auto self = self_.lock();
    alarm_thread_ = start_thread([self, subscriptionPolicy, pullPoint] { self->run_alarm(subscriptionPolicy, pullPoint); });
}

bool device::login_http_or_https(KvNet_RetVal_t &ret)
{
    if (!get_local_addr()) {
        ret.code = kLocalAddrUnknown;
        return false;
    }
    KvNet_Onvif_t req{};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        req.httpPort = static_cast<uint16_t>(port_);
        req.timeoutSeconds = kOpenTimeoutSeconds;
        // Cut, an address would name another camera and credentials
        // another user: what does not fit whole is refused.
        if (!kvtext::copy_whole(req.address, address_) || !kvtext::copy_whole(req.userName, user_)
            || !kvtext::copy_whole(req.password, password_)) {
            ret.code = kTextTooLong;
            return false;
        }
        req.https = 0;
    }
    KvNet_RetVal_t first{};
    NVC_Dev_s *http = nvc_dev_open(&req, &first);
    KvNet_Protol_s proto{};
    const int protoResult = http ? NVC_Get_NetworkProtocolRequest(http, &proto) : -1;
    const bool httpWorked = http && protoResult == 0;
    if (http && !httpWorked) {
        if (first.code == 0)
            first.code = protoResult;
        nvc_dev_close(http);
        http = nullptr;
    }
    // Publishes the record that the login uses, with the result of its open.
    const auto use = [this, &ret](NVC_Dev_s *record, const KvNet_RetVal_t &result) {
        ret = result;
        std::lock_guard<std::mutex> lock(mutex_);
        set_record_locked(record);
        return true;
    };
    if (httpWorked) {
        http->media2 = 0;
        const bool https = proto.present[kNvcProtoHttps] && proto.enabled[kNvcProtoHttps] &&
                           proto.port[kNvcProtoHttps] != 0;
        if (!https)
            return use(http, first);
        req.httpsPort = proto.port[kNvcProtoHttps];
    } else {
        req.httpsPort = static_cast<uint32_t>(req.httpPort);
    }
    req.httpPort = 0;
    req.https = 1;
    KvNet_RetVal_t second{};
    NVC_Dev_s *secure = nvc_dev_open(&req, &second);
    if (secure) {
        secure->media2 = 0;
        if (http)
            nvc_dev_close(http);
        return use(secure, second);
    }
    // HTTPS listed but not served there, or its handshake failed: the HTTP
    // record stands. Not so for a certificate that differs from the one
    // pinned earlier: it stays refused (the frame logs the refusal), and the
    // login fails rather than fall back to plain HTTP, which would let
    // whoever swapped the certificate take the link down to plain text.
    if (httpWorked && !second.certificateChanged)
        return use(http, first);
    if (http)
        nvc_dev_close(http);
    // Refused credentials over HTTP stay the answer (status 104), whatever the secure attempt gave.
    if (httpWorked)
        ret = second;
    else
        ret = first.code == kRefusedCode || second.code == 0 ? first : second;
    if (ret.code == 0)
        ret.code = -1;
    return false;
}

bool device::get_local_addr()
{
    std::string host;
    int port;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!local_addr_.empty())
            return true;
        host = address_;
        port = port_;
    }
    unsigned a, b, c, d;
    char tail;
    if (std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4)
        return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &sa.sin_addr) != 1)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool ok = false;
    const int r = ::connect(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
    int err = r == 0 ? 0 : errno;
    if (r != 0 && (err == EINPROGRESS || err == EAGAIN)) {
        pollfd p{fd, POLLOUT, 0};
        const int pr = ::poll(&p, 1, kLocalAddrPollMs);
        socklen_t len = sizeof err;
        if (pr < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            err = -1;
    }
    // A connect that completes at once (a device on this host) is a success too.
    if (err == 0) {
        sockaddr_in local{};
        socklen_t len = sizeof local;
        char text[INET_ADDRSTRLEN] = {};
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len) == 0 &&
            inet_ntop(AF_INET, &local.sin_addr, text, sizeof text)) {
            std::lock_guard<std::mutex> lock(mutex_);
            local_addr_ = text;
            ok = true;
        }
    }
    ::close(fd);
    return ok;
}

// ---- channel tables and status report --------------------------------------

void device::clear_channel_info()
{
    if (!dev_ || !dev_->services || !dev_->services->device)
        return;
    NVC_Device_Capa_s *d = dev_->services->device;
    nvc_free_channel_table(d->channelTokens, d->channelCount);
    d->channelTokens = nullptr;
    if (d->channelCount > 0)
        d->channelTokens = static_cast<NVC_Channel_s *>(calloc(static_cast<std::size_t>(d->channelCount),
                                                               sizeof(NVC_Channel_s)));
}

bool device::handle_channel_info()
{
    if (!dev_ || !dev_->services || !dev_->services->device)
        return false;
    NVC_Device_Capa_s *d = dev_->services->device;
    if (!d->channelTokens || !d->channelProfiles)
        return false;
    for (int i = 0; i < d->channelCount; ++i) {
        if (d->channelTokens[i].used == d->channelProfiles[i].used)
            continue;
        nvc_free_channel_table(d->channelProfiles, d->channelCount);
        d->channelProfiles = d->channelTokens;
        d->channelTokens = static_cast<NVC_Channel_s *>(calloc(static_cast<std::size_t>(d->channelCount),
                                                               sizeof(NVC_Channel_s)));
        return true;
    }
    return false;
}

bool device::access_info()
{
    if (!running_ || !connected_)
        return false;
    int count;
    std::vector<int> used;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        count = channel_count_locked();
        const NVC_Device_Capa_s *d = dev_ && dev_->services ? dev_->services->device : nullptr;
        if (d && d->channelProfiles)
            for (int i = 0; i < count && i < d->channelCount; ++i)
                if (d->channelProfiles[i].used)
                    used.push_back(i + 1);
    }
    if (count <= 0)
        return false;
    std::string json = channel_status_json(count, used);
    if (!running_ || !connected_)
        return false;
    call_alarm(kAlarmChannelStatus, json.data(), static_cast<uint32_t>(json.size()));
    return true;
}

int device::update_status(void *dev)
{
    if (!dev)
        return -1;
    auto *holder = static_cast<std::shared_ptr<device> *>(dev);
    (*holder)->access_info();
    delete holder;
    return 0;
}

// ---- device information and clock ------------------------------------------

bool device::get_login_rsp(LoginRsp *rsp, uint32_t length)
{
    KvNet_DevInfo_s info{};
    KvNet_NetworkInfo_s net{};
    bool ok;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool a = dev_ && NVC_Get_DeviceInfo(dev_, &info) == 0;
        const bool b = dev_ && NVC_Get_NetworkInterfacesInfo(dev_, &net) == 0;
        ok = a && b;
        const NVC_Device_Capa_s *d = dev_ && dev_->services ? dev_->services->device : nullptr;
        const int channelCount = d ? d->channelCount : 0;
        LoginRsp r{};
        r.LowType = channelCount >= 2 ? 1 : 2;
        r.HighType = 0;
        r.ChannelNum = static_cast<uint8_t>(channelCount <= 0 ? 1 : (channelCount > 255 ? 255 : channelCount));
        copy_text(r.DevVer, info.firmwareVersion);
        copy_text(r.device_type, info.model);
        copy_text(r.DeviceName, info.hardwareId);
        copy_text(r.SerialNumber, info.serialNumber);
        copy_text(r.MacAddr, net.macAddress);
        if (ptz_flag_)
            r.AbilityFlags2 |= KvLoginRspPtzSupportBit;
        const bool ptz = dev_ && dev_->services && dev_->services->ptz && dev_->services->ptz->ptzSupported;
        if (!ptz)
            r.AbilityFlags |= KvLoginRspPtzHiddenBit;
        info_ = r;
        if (rsp)
            std::memcpy(rsp, &info_, length < sizeof(LoginRsp) ? length : sizeof(LoginRsp));
    }
    if (auto self = self_.lock()) {
        auto *holder = new (std::nothrow) std::shared_ptr<device>(self);
        if (holder && sl_task_add([](void *p) -> long { return update_status(p); }, holder) != 0)
            delete holder;
    }
    return ok;
}

void device::convert_device_time_zone(const KvNet_SysTemDateAndTime_s &clock, int &offset)
{
    offset = parse_time_zone(clock.timeZone, local_utc_offset());
}

bool device::get_date_and_time(onvif_device_date_and_time *out)
{
    if (!out)
        return false;
    std::memset(out, 0, sizeof *out);
    KvNet_SysTemDateAndTime_s clock{};
    std::lock_guard<std::mutex> lock(mutex_);
    if (!dev_ || NVC_Get_SystemDateAndTime(dev_, &clock) != 0)
        return false;
    static_assert(sizeof(onvif_device_date_and_time) == sizeof(KvNet_SysTemDateAndTime_s), "clock layout");
    std::memcpy(out, &clock, sizeof clock);
    return true;
}

bool device::reboot_device(char *reply, uint64_t)
{
    char message[256] = {};
    std::lock_guard<std::mutex> lock(mutex_);
    const bool ok = dev_ && NVC_RebootDev_Operation(dev_, reply ? reply : message) == 0;
    return ok;
}

} // namespace kv_onvifs
