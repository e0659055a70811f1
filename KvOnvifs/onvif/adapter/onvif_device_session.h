#pragma once
// The adapter's object for one ONVIF camera or recorder: login over HTTP or
// HTTPS with supervision every 8 seconds, the alarm thread, live and replay
// streams, and (in their own files) record search, parameters and PTZ.
//
// Always held by shared reference (create()). Locks: the alarm server's mutex
// is never held while a device calls out; the device mutex guards the device
// record, its tables and the stream registry, and is never held while a
// caller's callback runs. logout() waits for callbacks in flight, so it must
// not be called from a callback of the same device nor from its threads.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "KvOnvif.h"
#include "onvif/onvif_client.h"

namespace kv_onvifs {

class rtsp_live;
struct record_searches;

// One entry of the device's address list (emptied at every reconnection).
struct address_entry {
    std::string address;
};

// Status codes of the connection-status callback.
enum : uint32_t {
    kStatusConnecting = 0,
    kStatusLoggedIn = 101,
    kStatusRefused = 104,
    kStatusFailed = 2,
    // Logged in, but the event service refuses the credentials the device
    // service takes: no alarms until the next login. Told once after the
    // device is reported logged in, not as a state of its connection.
    kStatusEventsRefused = 125,
};
// Alarm kind of the channel status report.
constexpr uint16_t kAlarmChannelStatus = 611;
// Seconds between two supervision passes, and between two login attempts.
constexpr int kSuperviseSeconds = 8;

class device {
public:
    static std::shared_ptr<device> create();
    ~device();
    device(const device &) = delete;
    device &operator=(const device &) = delete;

    // ---- login and supervision
    // Copies the record (null texts read as empty), sets running, starts the connection thread.
    void login(const KvNetConnectionParam &param);
    void logout();
    void reset();
    bool get_login_rsp(LoginRsp *rsp, uint32_t length);
    // Task-pool entry: the channel status report of the device (a shared
    // reference handed over by get_login_rsp). -1 for null.
    static int update_status(void *dev);
    bool access_info();
    bool get_date_and_time(onvif_device_date_and_time *out);
    int get_time_zone() const { return time_zone_.load(); }
    // The offset east of UTC, in seconds, of a device clock's time-zone text
    // (parse_time_zone); the workstation's own offset for a text without one.
    static void convert_device_time_zone(const KvNet_SysTemDateAndTime_s &clock, int &offset);
    bool reboot_device(char *reply, uint64_t length);
    bool wait_event(bool connection, int seconds);

    // ---- alarms
    int access_alarm(int enable);
    bool query_alarm(const char *key, uint64_t length);
    bool unsubscribe_alarm(const char *key, uint64_t length);
    // Decodes one notification and reports it through the alarm callback.
    void notify_alarm(std::string_view topic, std::string_view message, bool unused = false);

    // ---- live and replay streams
    int start_live(const KvNetPreviewParam &param);
    bool stop_live(int handle);
    std::string get_rtsp_url(const KvNetPreviewParam &param);
    bool play_rtsp(const _Onvif_rtsp_live_ *param);
    bool stop_rtsp();
    int get_rtsp_port();
    int play_record_by_time(const KvNetRecordPlayParamEx *param);
    bool stop_play_record(int handle);
    int set_RTSP_play_command(const rtsp_play_control *control);

    // ---- what the stream, parameter and PTZ operations read
    // Runs fn(NVC_Dev_s &) with the open device record under the device
    // mutex; false (fn not run) when no record is open. fn must not call a
    // callback of the caller nor block for long.
    template <class Fn> bool with_record(Fn &&fn)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!dev_)
            return false;
        fn(*dev_);
        return true;
    }
    bool running() const { return running_.load(); }
    bool connected() const { return connected_.load(); }
    std::string address() const;
    int port() const;
    std::string user_name() const;
    std::string password() const;
    // OSD flag of the media capability record of the last login or supervision pass.
    bool media_osd() const;
    std::weak_ptr<device> weak() const { return self_; }
    // Local address from which the device is reached (empty until found).
    std::string local_address() const;

    // Sends a status code to the connection callback (outside every lock, while running).
    void LoginStatusFun(uint32_t code);
    void notify_status(bool start, bool subscriptionPolicy, bool pullPoint);

private:
    device() = default;

    void run_conn();
    void run_alarm(bool subscriptionPolicy, bool pullPoint);
    // unaddressable: the device made a subscription whose address is too
    // long to hold, which no later request could renew, pull or end.
    enum class alarm_mode { none, push, pull, unaddressable };
    // Subscribes for events: push when the device can reach the alarm server,
    // else (or when that fails) a pull point.
    alarm_mode subscribe_events(NVC_Dev_s *dev, bool push, const std::string &key, const std::string &consumer_key,
                                const std::string &local);
    // One PullMessages exchange with that time-out; its result.
    int pull_once(NVC_Dev_s *dev, int timeout_ms);
    // Waits on the alarm wait for ms (scaled); true when still connected and running.
    bool wait_alarm_ms(int64_t ms);
    // The channel (0-based) whose profiles name a video source or video source
    // configuration token; -1 when none does (device mutex held).
    int channel_of_source_locked(std::string_view token) const;
    bool login_http_or_https(KvNet_RetVal_t &ret);
    bool get_local_addr();
    void clear_channel_info();
    bool handle_channel_info();
    void reconnect_wait(uint32_t extra);
    int channel_count_locked() const;
    bool refresh_profiles(bool strict);
    // Whether a pass may go on after the event capability query answered rc
    // (see the definition); the flags are cleared when it may without events.
    bool events_answered(int rc, bool &subscriptionPolicy, bool &pullPoint);
    // The event capability query of a login or a recorder's pass, in the
    // event service's form and, when that fails but for a refusal, the device
    // service's; its result.
    int ask_event_capabilities(bool &subscriptionPolicy, bool &pullPoint);
    // The event service refused the credentials the device service then took
    // in the same pass: logged once, and the service is not asked again
    // until the next login.
    void events_refused();
    // Tells the caller of a refusal events_refused found first (once, outside
    // every lock, the device reported logged in).
    void tell_events_refused();
    void refresh_stream_uris_locked();
    static void pull_callback(const char *topic, const char *message, void *user);
    void stop_registered_streams(bool drop);
    std::shared_ptr<rtsp_live> new_stream();
    // Draws the next stream handle and registers the stream under it.
    int register_stream(const std::shared_ptr<rtsp_live> &s);
    void close_record();
    // Makes dev the device record (device mutex held by the caller).
    void set_record_locked(NVC_Dev_s *dev);
    // Shuts the published pull exchange's socket down so that it returns at once.
    void shutdown_pull();
    // Clears the connected flag and waits for the alarm thread to end.
    void end_alarm_thread();

    // A caller's callback runs only between enter_callback() (true) and
    // leave_callback(); logout waits until none is in flight.
    bool enter_callback();
    void leave_callback();
    template <class Cb, class... Args> void call_out(Cb device::*member, Args... args);
    void call_status(uint32_t code);
    void call_alarm(uint16_t kind, void *data, uint32_t length);

    std::weak_ptr<device> self_;
    mutable std::mutex mutex_;                  // the device mutex
    std::string address_;
    int port_ = -1;
    std::string user_;
    std::string password_;
    void *user_data_ = nullptr;
    KvNetAlarmRptCallbackFun alarm_cb_ = nullptr;
    KvNetSimpleConnectionCallbackFun status_cb_ = nullptr;
    LoginRsp info_{};
    std::atomic<bool> connected_{false};
    std::atomic<bool> running_{false};
    std::thread conn_thread_;
    std::thread alarm_thread_;
    std::mutex thread_mutex_;                   // guards the two thread objects
    NVC_Dev_s *dev_ = nullptr;                  // the device record, under mutex_
    // Owns dev_. The alarm thread holds the record too, so that a record
    // closed while that thread still ends (a logout on another thread took
    // it to join) is freed only once the thread lets go of it.
    std::shared_ptr<NVC_Dev_s> record_;
    // Counts the ends of alarm threads: a thread goes on only while the
    // count is the one it started with.
    std::atomic<unsigned> alarm_generation_{0};
    std::list<address_entry> addresses_;
    Media2Service_capa_s media2_capa_{};
    Service_capa_s media_capa_{};
    KvNet_SysTemDateAndTime_s clock_{};
    std::atomic<int> time_zone_{0};
    std::mutex pull_mutex_;                     // guards pull_soap_
    soap *pull_soap_ = nullptr;                 // published while a pull exchange runs
    uint8_t media2_preference_ = 1;
    int32_t previous_profiles_ = 0;
    std::string local_addr_;
    uint8_t ptz_flag_ = 0;
    std::mutex conn_wait_mutex_;
    std::condition_variable conn_wait_;
    std::mutex alarm_wait_mutex_;
    std::condition_variable alarm_wait_;
    bool subscription_policy_ = false;          // event capabilities of the last pass
    // The last pass found the event service alone unreachable (connection thread only).
    bool events_unreachable_ = false;
    // The event service alone refuses the session's credentials: the device
    // is logged in without events, its alarm thread subscribes to nothing
    // and the supervision passes do not ask that service, each question being
    // one more refusal (cameras lock an account after a few). The next login
    // asks it once again.
    std::atomic<bool> events_refused_{false};
    // events_refused_ was set and the caller was not told yet.
    std::atomic<bool> events_refusal_untold_{false};
    bool pull_point_ = false;
    // The camera refused the session's credentials (a call answered 401): the
    // alarm thread sends nothing more until the device logs in again, or
    // until a supervision call that needs the credentials is answered.
    std::atomic<bool> credentials_refused_{false};
    // Counts the refusals, so that a supervision answered before a newer
    // refusal does not clear the flag that refusal set.
    std::atomic<unsigned> refusals_{0};
    // Refusals of the alarm thread's event calls that a supervision pass
    // found the device service to take the credentials after, with no event
    // call answered since (one such refusal is a camera's stray 401: the
    // alarm thread goes on; a second one is the event service refusing).
    // Cleared by an answered event call and at every login.
    std::atomic<unsigned> event_refusals_while_credentials_hold_{0};
    // The connection thread supervises at once instead of after its wait.
    std::atomic<bool> supervise_now_{false};
    // Stops the alarm thread's requests after a refusal of the credentials,
    // and has the connection thread look at the device at once.
    void note_refused_credentials();
    // Ends a supervision pass after a refusal: the pass's calls that needed
    // the credentials were answered (rc 0) and no refusal came since
    // refusalsBefore, so the alarm thread may go on, unless the event
    // service refused them a second time while they held (events_refused);
    // a refusal marks them.
    void settle_refusal(int rc, unsigned refusalsBefore);
    // The alarm thread's event call was answered.
    void event_call_answered() { event_refusals_while_credentials_hold_ = 0; }

    std::mutex calls_mutex_;
    std::condition_variable calls_idle_;
    int calls_in_flight_ = 0;

    std::map<int32_t, std::shared_ptr<rtsp_live>> streams_;   // under mutex_
    std::atomic<int32_t> stream_counter_{1};

    friend class alarm_server;

public:
    // record search, parameters and PTZ
    int search_by_month(const KvNetQueryRecordFileByMonthParam *param);
    int search_by_day(const KvNetQueryRecordFileByDayParam *param);
    int stop_record_search(int handle);
    // The event search's event hook: 0 when both the text and the user
    // pointer are given, else -1; nothing else happens.
    static int eventCallback(const char *event, int kind, void *user);
    bool query_param(const KvNetQueryParamParam *param);
    bool query_param_ex(KvNetQueryParamParamEx *param);
    bool set_param(const KvNetSetParamParam *param);
    bool remote_test(const KvNetRemoteTestParam *param);
    bool snap_shot(const KvNetDevCaptureParam *param);
    bool get_pages(ONVIF_PAGE_S *pages);
    bool get_services(Onvif_ser_s *services);
    bool ptz_control(uint32_t command, PTZControlReq_t *req);
    std::shared_ptr<record_searches> record_searches_;
    // end of record search, parameters and PTZ
};

// Divides every wait and life of the alarm threads (renewals, pull time-outs,
// retries) by scale (at least 1), for a device whose clock runs that much
// faster; 1 by default.
void set_alarm_time_scale(unsigned scale);

} // namespace kv_onvifs
