#pragma once
// The wrapper's device object: one per device the client logs in to. The
// device handle of the kv_* interface is its address. It owns its connection
// record, its session map and one remote-test object.
//
// Each area of the wrapper declares its members in its own section below and
// defines them in its own source files.
#include "kv_sdk_wrapper.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <json/value.h>

class base_instance;
class record_info;
class CParamRemoteTest;
struct connection_record;

// What the parameter pages read of a device's login, filled at login and
// unchanged until the next one.
struct kv_login_facts {
    uint8_t AlarmOutNum = 0;     // alarm outputs
    uint8_t AnalogChNum = 0;     // analog channels
    uint8_t UiType = 0;          // interface type character; 52 is reported as 50 with UI52Type
    bool UI52Type = false;
    uint32_t UserKey = 0;
    uint64_t dev_type = 0;       // bits 40..43: 3 NVR, 4 IPC, 7 switch, others DVR-like
    uint32_t PageControl = 0;
    uint8_t VideoFormat = 0;
    std::string password;        // the password this client logged in with
};

class CKvDevice {
public:
    CKvDevice();
    ~CKvDevice();
    CKvDevice(const CKvDevice &) = delete;
    CKvDevice &operator=(const CKvDevice &) = delete;

    // ---- device object, sessions, login (wrapper frame) ----
    static void add_device(CKvDevice *device);
    static CKvDevice *get_device(void *handle);

    // Session map: the key and the value are the session's address.
    // Enters a started session (nothing when the address is already there).
    void add_session(base_instance *session);
    int stop_session(void *handle);
    bool is_session_exist(void *handle);
    void remote_self_from_device_list(base_instance *session);
    // Device-bound start: on failure the session is deleted and null returned,
    // else it is entered in the map and returned as the handle.
    void *finish_start(base_instance *session, bool started);

    int login(const device_login_param *param);
    int logout();
    int reset_connection();

    // What the sessions read of the connection.
    void *login_handle() const;          // KvNet connection handle, null when not connected
    const std::string &name() const;     // login identity ("ip or id")
    std::string password() const;
    int port() const;
    int channel_number() const;
    int analogy_channel_number() const;
    int device_type() const;
    int login_state() const;             // 3 media port, 2 or 1 HTTP, 0 not logged in
    const uint8_t *device_info() const;  // 1232-byte device information record (callback thread)
    // A copy of the device information record, for the caller's threads: the
    // SDK's callback thread may be reading it again meanwhile.
    std::array<uint8_t, 1232> device_info_copy() const;
    const uint8_t *http_device_info() const; // 1512-byte HTTP device information record
    kv_login_facts login_facts() const;
    record_info *record_index();         // the device's record index
    connection_record &connection_state() { return *conn_; }

    // Reports to the remote-test (kind 7) and management-server (kind 5, type 35) callbacks.
    void SendMsgToWeb(unsigned type, unsigned kind, const Json::Value &value);
    void SendMsgToWeb(unsigned type, unsigned kind, void *data);
    int cms_register_callback(const cms_register_callback_param *param);

    // ---- login reply, alarm and status messages, abilities, face sessions ----
    int get_login_rsp(char *buffer, int length);
    int get_device_playback_capability() const;
    // Zero-fills the 312-byte record, then copies the channel's status report entry when there is one.
    void get_channel_status_rpt(int channel, struct RemoteChnStatusRpt *rpt) const;
    int has_authority(const char *json);
    int has_ability(const char *json);
    void *start_human_face_alarm_report(const human_face_alarm_report_param *param);
    int stop_human_face_alarm_report(void *handle);
    void *start_human_face_param(const human_face_param *param);
    int stop_human_face_param(void *handle);

    // ---- live sessions, window operations, PTZ and capture, talk ----
    void *start_preview(const _preview_param_ *param);
    int stop_preview(void *handle);
    int ptz_operation(const char *json);
    int new_ptz_operation(const char *json);
    int capture_picture_from_device(const char *json);
    void *start_talk(const char *json, kv_status_callback cb, void *user, kv_frame_callback frameCb,
                     kv_decoded_audio_callback decodedAudioCb);
    int stop_talk(void *handle);

    // ---- record search, remote playback ----
    void *search_record_by_month(const char *json, kv_status_callback cb, void *user);
    void *search_record_by_day(const char *json, kv_status_callback cb, void *user);
    int stop_search_record(void *handle);
    void *start_remote_playback(const remote_playback_param *param);
    int stop_playback(void *handle);
    int start_sync_remote_playback(const char *json, void **handle, kv_status_callback cb, void *user);
    // Device-less playback sessions: local files, synchronous groups, conversion.
    static void *start_local_playback(const _local_playback_param_ *param, kv_error_code &error);
    static int stop_local_playback(void *handle);
    static void *start_sync_playback(const sync_playback_param *param);
    static void *start_convert_file(const char *json, kv_status_callback cb, void *user);
    static int stop_convert_file(void *handle);

    // ---- record download ----
    void *start_download_by_file(const char *json, kv_status_callback cb, void *user,
                                 kv_download_data_callback dataCb = nullptr);
    void *start_download_by_time(const char *json, kv_status_callback cb, void *user,
                                 kv_download_data_callback dataCb = nullptr);
    int stop_download(void *handle);

    // ---- playback thumbnails, remote upgrade ----
    void *start_playback_thumbnails(const char *json, kv_status_callback cb, void *user);
    void *start_playback_thumbnails_index(const char *json, kv_status_callback cb, void *user);
    int delete_playback_thumbnails(void *handle, const char *json);
    int stop_playback_thumbnails(void *handle);
    void *start_upgrade(const char *json, kv_upgrade_callback cb, void *user);
    int stop_upgrade(void *handle);
    static void *start_local_playback_thumbnails(const char *json, kv_local_thumbnail_callback cb, void *user);

    // ---- LAN search and modification, remote network tests ----
    static int search_device(const char *json, kv_status_callback cb, void *user);
    static int modify_device(const char *json);
    int remote_test(unsigned type, const char *json, kv_remote_test_callback cb, void *user);
    CParamRemoteTest *remote_test_object() const { return remoteTest_; }

    // ---- HTTP client, async JSON, simple commands, import/export, parameters ----
    int send_simple_command(simple_command_param *param);
    int query_simple_command(simple_command_param *param);
    int start_async_query_json(async_query_json_param *param);
    int start_async_set_json(async_set_json_param *param);
    int stop_async_json(void *request);
    int start_import(const remote_import_param *param);
    int start_export(const remote_export_param *param);
    static void *start_http_client(const http_client_param *param);
    static int stop_http_client(void *handle);
    static void *start_p2p_tunnel(const char *json, kv_status_callback cb, void *user);
    static int stop_p2p_tunnel(void *handle);

private:
    friend class connection;
    std::unique_ptr<record_info> recordIndex_;
    std::unique_ptr<connection_record> conn_;
    std::recursive_mutex mutex_;                  // guards sessions_ (a stop may call back in)
    std::map<void *, base_instance *> sessions_;
    CParamRemoteTest *remoteTest_ = nullptr;
    kv_remote_test_callback remoteTestCallback_ = nullptr;
    void *remoteTestUser_ = nullptr;
    kv_remote_test_callback cmsCallback_ = nullptr;
    void *cmsUser_ = nullptr;
};
