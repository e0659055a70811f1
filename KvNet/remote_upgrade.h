#pragma once
// Remote firmware upgrade over the media port: the file, the exchanges of the
// upgrade types and the status reports of the session.
#include "DevConnection.h"
#include "KvNetMediaTools.h"
#include "sync_media_socket.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace kvnet {

// CRC-32 of the firmware packages: reflected polynomial 0xEDB88320, initial
// value 0, no final inversion. Continues from crc.
std::uint32_t upgrade_crc32(std::uint32_t crc, const std::uint8_t *data, std::size_t len);
// Checksum of a packaged file: bytes 0 to 3 and 8 to the end.
std::uint32_t package_checksum(const std::uint8_t *file, std::size_t len);
// The file name without its folders ('/' first, then '\').
std::string upgrade_file_name(const std::string &path);

constexpr std::size_t package_head_size = 276;
constexpr std::size_t package_part_size = 92;
constexpr std::size_t upgrade_piece_bytes = 4096;

// True when a packaged file is well formed: checksum, head, part table and
// every part within the file.
bool package_valid(const std::uint8_t *file, std::size_t len);

class CKvFile {
public:
    CKvFile() = default;
    ~CKvFile();
    CKvFile(const CKvFile &) = delete;
    CKvFile &operator=(const CKvFile &) = delete;
    int Create(const char *path, bool read);
    int Read(void *buffer, std::size_t length);
    int Seek(long offset, int origin);
    int GetSize(std::uint64_t &size);
    int Close();

private:
    std::FILE *file_ = nullptr;
};

class DevRemoteUpgrade {
public:
    explicit DevRemoteUpgrade(DevConnection *connection);
    ~DevRemoteUpgrade();
    DevRemoteUpgrade(const DevRemoteUpgrade &) = delete;
    DevRemoteUpgrade &operator=(const DevRemoteUpgrade &) = delete;

    bool Start(const KvNetRemoteUpgradeParamEx &param);
    void Stop();
    static int TransFun(void *session);

private:
    void run();
    void packaged(std::uint16_t main);
    void whole_file_cameras();
    void plain();
    bool open_socket();
    bool send_request(const MsgHeadWrap &head, const std::vector<std::uint8_t> &payload, int recv_timeout_ms,
                      MsgBuf &reply);
    bool refused(std::uint16_t ack);
    bool send_data(const std::uint8_t *bytes, std::size_t count, std::uint16_t main);
    void report_100();
    // Sends the check message with the file's CRC and reads its answer: true
    // when the device writes the flash now (already reported); false when the
    // outcome (closed, or done without flash progress) has been reported.
    bool check_crc(const login_info &info, std::uint16_t main);
    void handle_camera_reports(const MsgBuf &msg);
    bool cameras_left() const;
    void notify(std::uint32_t code, std::uintptr_t value);
    void log_text(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    std::int64_t now_ms() const;

    DevConnection *connection_;
    std::string tag_;
    std::string path_;
    KvNetRemoteUpgradeCallbackFun callback_ = nullptr;
    void *user_ = nullptr;
    int type_ = 0;
    std::uint32_t ipc_channels_ = 0;
    std::uint32_t ipc_channels_ex_[8] = {};
    int pause_ms_ = 0;
    std::atomic<bool> stopped_{false};
    manual_event done_;
    bool worker_queued_ = false;
    std::mutex mutex_;
    KvSyncSocketWrapper socket_;
    CKvFile file_;
    std::vector<std::uint8_t> data_;
    std::uint64_t progress_base_ = 0;
    std::uint64_t sent_ = 0;
    int last_percent_ = 0;
    bool reported_100_ = false;
    std::int64_t last_report_ms_ = 0;
    std::uint32_t crc_ = 0;
    std::uint32_t data_seq_ = 1;
};

} // namespace kvnet
