#pragma once
// Record download session of one device connection: over the media port a
// socket of its own carries the download request and then the recorded
// frames, which the session writes into record files (one per requested
// entry, split at a size limit); over the device HTTP API the download stream
// client fetches and writes the file and the session relays its reports.
// The handle keeps the caller's request and a resume record, so that a
// paused download continues into the same open record file.
#include "DevConnection.h"
#include "KvNetDownload.h"
#include "media_session_common.h"
#include "sync_media_socket.h"

#include <json/value.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CBaseRecordFile;

namespace kvnet {

class GetPrivateKey;

constexpr std::uint16_t main_download_request = 131;
constexpr std::uint16_t download_end_mark = 3;
constexpr std::size_t download_request_head_size = 24;
constexpr std::size_t record_file_entry_size = 56;
constexpr std::size_t record_file_ex_entry_size = 76;
constexpr std::size_t record_file_arr_entry_size = 84;
constexpr int download_retry_budget = 6;
// Accepted requests in a row that bring no new frame and no end mark before
// the download gives up (292).
constexpr int download_max_empty_opens = 3;
constexpr int download_send_timeout_ms = 3000;
constexpr int download_recv_timeout_ms = 5000;
constexpr int download_rcvbuf_bytes = 1048576;
constexpr int download_connect_timeout_ms = 5000;
constexpr int download_retry_pause_ms = 1000;
constexpr int download_report_interval_ms = 300;
constexpr int download_request_frames = 200;
constexpr std::uint64_t download_end_slack_s = 5;
constexpr int no_p2p_mode = INT_MAX;

// Seconds since 1970-01-01 of a calendar value, proleptic Gregorian, no time
// zone.
int download_time_to_seconds(const KvNetRecordTime &t);
// Status code of a refusing answer; 0 for an ack that is no final refusal.
std::uint32_t download_refusal_status(std::uint16_t ack);
// Output path of a split: "rec.avi" and a frame time give
// "rec_2024-03-05_10-15-30.avi" (nearest second, UTC).
std::string download_split_path(const std::string &path, std::uint64_t time_us);
// Percentage of a progress step (0 to 100). By file: bytes of the entry's
// size; by time: bytes of the expected size, else seconds of the duration.
std::uint32_t download_percent(bool by_time, std::uint64_t received, std::uint64_t base_size, std::uint64_t frame_us,
                               std::uint64_t start_us, std::uint32_t duration_s);

// What the HTTP-API pass hands the stream client for one entry.
struct download_stream_request {
    std::string id, key;
    bool version_v0 = false;
    int login_type = 0;
    std::uint32_t session_index = 0;
    std::uint32_t channel = 0;
    std::uint8_t stream_type = 0;
    int list_type = 2;
    const std::uint8_t *entry = nullptr; // 56 or 76 bytes by list type
    std::string file_name;
    bool by_time = false;
    std::uint64_t expected_size = 0;
    std::int32_t max_file_size_mib = 0;
    std::string password, exe_name, record_type_arr;
};
// The JSON request of the download stream client.
Json::Value download_stream_json(const download_stream_request &r, const login_info &info, const std::string &tag);

class DevDownloadRecordImpl {
public:
    DevDownloadRecordImpl(DevConnection *connection, KvNetDownloadResumeInfo *resume);
    ~DevDownloadRecordImpl();
    DevDownloadRecordImpl(const DevDownloadRecordImpl &) = delete;
    DevDownloadRecordImpl &operator=(const DevDownloadRecordImpl &) = delete;

    bool StartByFile(const KvNetDownloadByFileParam *param, bool resume);
    bool StartByTime(const KvNetDownloadByTimeParam *param, bool resume);
    // reason 0 stop, 1 pause; returns once the worker has ended.
    void Stop(int reason);

    static int DownloadRecordRecvFiles(void *session);
    static void http_status_callback_fun(const char *text, void *session);
    static int http_data_callback_fun(const char *frame, int length, void *session, char type);
    static int TimeToSeconds(const KvNetRecordTime &t) { return download_time_to_seconds(t); }

private:
    enum class attempt_end { next, end_worker };

    void begin_start(bool resume);
    // Copies what both start forms carry alike: channel, callbacks, limits,
    // texts and backup block.
    template <class Param> void take_common(const Param *p);
    bool queue_worker();
    void run();
    attempt_end media_attempt();
    attempt_end receive(KvSyncSocketWrapper *sock);
    attempt_end end_mark();
    attempt_end frame(std::uint8_t *frame, std::size_t length);
    attempt_end http_attempt();
    void report(std::uint32_t code, std::uint32_t value);
    void report_at(std::uint32_t code, std::uint32_t value, std::uint32_t index);
    void json_status(const char *text);
    // Closes the open record file; false when it could not be finished (its
    // last data or its index did not reach the disk): the file is not whole.
    bool close_file();
    // The record file could not be made, written or finished: 294 for the
    // current index, and the worker ends.
    attempt_end file_failed();
    // On the HTTP API: the stream client could not write the file.
    void http_file_failed();
    std::uint8_t *entry_at(int list_type, int index);
    std::size_t entry_count() const;
    std::size_t entry_size_of_list() const;
    const char *tag() const { return tag_.c_str(); }

    DevConnection *connection_;
    std::string tag_;
    std::mutex socket_mutex_;
    std::unique_ptr<KvSyncSocketWrapper> socket_;
    int budget_ = download_retry_budget;
    int empty_opens_ = 0;            // accepted requests in a row without progress
    bool refusal_told_ = false;      // an unnamed refusal was said since the last accepted request
    std::uint64_t progress_marks_ = 0; // new frames and end marks handled
    std::atomic<bool> running_{false};
    manual_event done_;
    manual_event stop_event_;
    manual_event finished_;
    bool worker_started_ = false;

    bool by_time_ = false;
    std::uint32_t channel_ = 0;
    std::uint8_t stream_type_ = 0;
    std::uint32_t request_word_ = 0;
    int list_type_ = 0;
    std::vector<std::uint8_t> m_record_rsp;        // 56-byte entries
    std::vector<std::uint8_t> m_record_rsp_new;    // 76-byte entries
    std::vector<std::uint8_t> m_record_rsp_extern; // 84-byte entries
    std::vector<std::string> m_record_info;        // output paths
    KvNetDownloadRecordStatusCallbackExFun status_callback_ = nullptr;
    KvNetDownloadRecordHttpStatusCallbackExFun json_status_callback_ = nullptr;
    KvNetDownloadRecordDataCallbackFun data_callback_ = nullptr;
    void *user_ = nullptr;
    std::uint32_t duration_s_ = 0;
    std::uint64_t end_limit_us_ = 0;
    std::uint32_t end_marks_ = 1;
    std::uint64_t expected_size_ = 0;
    std::uint64_t size_limit_ = UINT64_MAX;
    std::int32_t size_limit_mib_ = 0;
    bool has_backup_ = false;
    std::uint8_t backup_[KvNetDownloadBackupInfoSize] = {};
    std::shared_ptr<GetPrivateKey> key_;
    std::string password_, exe_name_, record_type_arr_, extra_text_;

    std::mutex stream_mutex_;
    std::uint32_t session_index_ = 0;
    std::atomic<bool> stream_running_{false};
    void *client_ = nullptr;
    // The frame callback refused a frame: the stream client's "write frame
    // failed" that follows is that refusal, no failure of the file.
    std::atomic<bool> refused_frame_{false};
    // 294 was told for the stream client's file: its end is no success.
    std::atomic<bool> http_file_failed_{false};

    KvNetDownloadResumeInfo *resume_;
    std::atomic<int> pause_reason_{0};
    bool resume_flag_ = false;
    int last_p2p_mode_ = no_p2p_mode;

    // Worker state, carried from one attempt to the next.
    std::unique_ptr<CBaseRecordFile> file_;
    int index_ = 0;
    std::uint64_t received_ = 0;
    std::uint64_t entry_size_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t progress_start_us_ = 0;
    std::uint32_t last_percent_ = 0;
    std::uint32_t last_report_ms_ = 0;
    bool started_ = true;
    bool split_pending_ = false;
    bool file_failed_ = false; // 294 was told for the current file
    std::string file_path_;   // the file open now: the entry's path or a part a split opened
    std::string split_ended_; // the part a pending split closed, and its span
    std::uint64_t split_start_us_ = 0;
    std::uint64_t split_end_us_ = 0;
};

// The handle of the C interface: the caller's request (copied), the resume
// record and the session while one runs.
class DevDownloadRecordWrapper {
public:
    explicit DevDownloadRecordWrapper(DevConnection *connection);
    ~DevDownloadRecordWrapper();
    DevDownloadRecordWrapper(const DevDownloadRecordWrapper &) = delete;
    DevDownloadRecordWrapper &operator=(const DevDownloadRecordWrapper &) = delete;

    bool CopyByFile(const KvNetDownloadByFileParam &param);
    void CopyByTime(const KvNetDownloadByTimeParam &param);
    // A new session from the saved request.
    bool Start(bool resume);
    void Stop(int reason);

private:
    void copy_texts(const char *password, const char *exe_name, const char *record_type_arr, const char *extra_text,
                    const void *backup_info);
    void fix_pointers();

    DevConnection *connection_;
    bool by_file_ = false;
    KvNetDownloadByFileParam file_param_{};
    KvNetDownloadByTimeParam time_param_{};
    std::vector<std::uint8_t> entries_;
    std::vector<char> names_;
    std::vector<std::string> entry_texts_; // sized once: the entries point into it
    std::string password_, exe_name_, record_type_arr_, extra_text_;
    bool has_password_ = false, has_exe_name_ = false, has_record_type_arr_ = false, has_extra_text_ = false;
    std::unique_ptr<std::uint8_t[]> backup_;
    KvNetDownloadResumeInfo resume_{};
    std::unique_ptr<DevDownloadRecordImpl> session_;
};

} // namespace kvnet
