#pragma once
// Base of the wrapper's sessions. A session's address is the handle its
// kv_start_* call returns; the kv_* calls on a session handle reach it through
// these virtual operations. Every class defines stop(); its destructor calls
// stop() first, so deleting a session always stops it.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class CKvDevice;

// Kind numbers of the session classes.
enum kv_session_kind : int32_t {
    kv_kind_convert_file_type = 0,
    kv_kind_download_record = 1,
    kv_kind_human_face_alarm_report = 2,
    kv_kind_human_face_remote_param = 3,
    kv_kind_local_playback = 4,
    kv_kind_local_playback_thumbnails = 5,
    kv_kind_preview = 6,
    kv_kind_remote_playback = 7,
    kv_kind_remote_playback_thumbnails = 8,
    kv_kind_search_record = 9,
    kv_kind_talk = 10,
    kv_kind_upgrade = 11,
    kv_kind_sync_playback = 12,
    kv_kind_p2p_tunnel = 13,
    kv_kind_http_client = 14,
    kv_kind_param_transfer = 15,
};

class base_instance {
public:
    // owner may be null for device-less sessions; a null device name reads as empty.
    base_instance(CKvDevice *owner, int32_t kind, const char *kindName, const char *deviceName);
    virtual ~base_instance();
    base_instance(const base_instance &) = delete;
    base_instance &operator=(const base_instance &) = delete;

    // Whether a handle names a session that still exists. A device's logout
    // deletes its sessions while the caller may still hold their handles; the
    // kv_* calls on a session handle refuse a handle that is gone (-5) instead
    // of reading freed memory.
    static bool is_live(const void *handle);
    // The session a handle names, or null for a null or gone handle.
    static base_instance *from_handle(void *handle)
    {
        return is_live(handle) ? static_cast<base_instance *>(handle) : nullptr;
    }

    // Idempotent: 0 at once when not started; otherwise clears the active flag
    // under the session mutex, stops the SDK side and the play instance.
    virtual int stop() = 0;
    virtual int get_decoded_frame();
    virtual int switch_stream_type(const char *json);
    virtual int seek_by_time(const char *json);
    virtual int seek_by_time_v1(const char *json);
    virtual int set_play_mode(const char *json);
    virtual int seek_by_key_frame_index(int index);
    virtual int input_local_playback_time(uint64_t time);
    virtual int send_human_face_param(const char *data, int length);
    virtual int start_net();
    virtual int stop_net_play();
    virtual bool is_sync_member();
    virtual void leave_device();
    virtual int add_session(base_instance *session);
    virtual int del_session(base_instance *session);
    virtual int deactivate();
    virtual int delete_playback_thumbnails(const char *json);
    virtual int request_more_frame();
    virtual int talk_send_record_data(const char *data, int length);

    CKvDevice *owner() const { return owner_; }
    void *play_instance() const { return play_; }
    int32_t kind() const { return kind_; }
    const std::string &kind_name() const { return kindName_; }
    const std::string &device_name() const { return deviceName_; }
    bool is_active() const { return active_.load(); }

protected:
    // Delivery rule: the caller's callback runs only while the session is
    // active, with the session mutex held. Build the text first, then call
    // deliver() with a function that calls the caller's callback.
    template <class Fn> bool deliver(Fn &&fn)
    {
        if (!active_.load())
            return false;
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (!active_.load())
            return false;
        fn();
        return true;
    }
    // Clears the active flag under the session mutex: once it returns no
    // further result reaches the caller and a running delivery has finished.
    // Returns whether the session was active.
    bool deactivate_locked();
    void set_active(bool on) { active_.store(on); }

    CKvDevice *owner_ = nullptr;
    std::atomic<bool> active_{false};
    std::recursive_mutex mutex_;
    // Atomic: a player thread may let go of its instance (see remote playback)
    // while the caller reads it.
    std::atomic<void *> play_{nullptr};
    std::string deviceName_;
    int32_t kind_ = 0;
    std::string kindName_;
};
