#pragma once
// The four kinds of stream client (live, talk, remote playback, download) and
// the stream contexts behind their kv_net_* handles.
#include "stream_api.h"
#include "stream_client.h"

#include <memory>
#include <string>
#include <vector>

class CBaseRecordFile;

namespace kv {

class live_client : public stream_client {
public:
    live_client(io_context &ctx, base_client_wrapper *w) : stream_client(ctx, stream_kind_live, w) {}

protected:
    void packer_json_head(Json::Value &head) override;
    void packer_json_body(Json::Value &body) override;
};

class kv_live_client_wrapper : public base_client_wrapper {
public:
    ~kv_live_client_wrapper() override;
    // Creates the live client the next start uses; false without one.
    bool make_client();
    int start_outside(const kv_net_start_param *param, bool resume);
    int update_session_info(const char *json) override;
};

class talk_client : public stream_client {
public:
    talk_client(io_context &ctx, base_client_wrapper *w) : stream_client(ctx, stream_kind_talk, w) {}

protected:
    void packer_json_head(Json::Value &head) override;
    void packer_json_body(Json::Value &body) override;
};

class kv_talk_client_wrapper : public base_client_wrapper {
public:
    ~kv_talk_client_wrapper() override;
    bool make_client();
    int start(const kv_net_start_param *param, bool talk_to_device);
    int update_session_info(const char *json) override;
};

class remote_playback_client : public stream_client {
public:
    remote_playback_client(io_context &ctx, base_client_wrapper *w)
        : stream_client(ctx, stream_kind_remote_playback, w)
    {
    }

protected:
    void packer_json_head(Json::Value &head) override;
    void packer_json_body(Json::Value &body) override;
};

// Log name of a play speed ("normal", "I skip 3", "err msg" ...).
std::string play_speed_name(int speed);

class kv_remote_playback_client_wrapper : public base_client_wrapper {
public:
    ~kv_remote_playback_client_wrapper() override;
    bool make_client();
    int start(const kv_net_playback_start_param *param, bool resume);
    int update_session_info(const char *json) override;
    int request_more();

private:
    std::string request_;
};

class download_client : public stream_client {
public:
    download_client(io_context &ctx, base_client_wrapper *w) : stream_client(ctx, stream_kind_download, w) {}
    ~download_client() override;
    void set_password(const std::string &password) { password_ = password; }

protected:
    void packer_json_head(Json::Value &head) override;
    void packer_json_body(Json::Value &body) override;

private:
    std::string password_;
};

class kv_download_client_wrapper : public base_client_wrapper {
public:
    kv_download_client_wrapper();
    ~kv_download_client_wrapper() override;
    bool make_client();
    int start(const kv_net_download_start_param *param, bool by_file_request);
    int update_session_info(const char *json) override;
    // Closes the output file: -1 when it could not be finished (its last
    // data or its index did not reach the disk).
    int close_output() override;
    // Stops the client and hands the progress and the open file to `resume`.
    int stop_by_pause(kv_net_download_resume *resume);

    static void net_download_status_callback_fun(const char *json, void *wrapper);
    static bool net_download_data_callback_fun(const char *bytes, int length, void *wrapper);


private:
    int start_request(const Json::Value &v);
    void write_frame(const std::uint8_t *frame, int length);
    void report_status(const std::string &json);
    void report_write_failure(int code);
    bool open_output(std::unique_ptr<CBaseRecordFile> &file, const std::string &name);

    kv_net_stream_status_cb user_status_cb_ = nullptr;
    kv_net_download_data_cb user_data_cb_ = nullptr;
    void *user_value_ = nullptr;
    std::unique_ptr<CBaseRecordFile> file_;
    // The device said the file ended and the file was closed: nothing more
    // is written (a stray frame would make the file anew).
    bool output_ended_ = false;
    // The record writers read the frame head in place: a frame from the
    // network buffer sits at any address, so it is copied here first.
    std::vector<std::uint8_t> frame_copy_;
    std::string file_name_;
    std::string file_path_; // the file open now: file_name_ or a part a split opened
    std::string password_;
    std::string exe_name_;
    std::uint64_t expected_size_ = 0;
    std::uint64_t received_ = 0;
    std::uint32_t max_file_bytes_ = 0;
    std::uint64_t file_bytes_ = 0;
    int last_percent_ = 0;
    bool writing_ = true;
    char dl_last_type_ = '0';
    std::uint64_t dl_last_key_time_us_ = 0;
    std::uint64_t dl_last_time_us_ = 0;
    std::uint32_t dl_last_number_ = 0;
    std::uint8_t resume_reserved_[320] = {};
    std::string request_;
};

} // namespace kv
