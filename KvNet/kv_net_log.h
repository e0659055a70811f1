#pragma once
// The network SDK's diagnostic log: the switches read from KvNet.ini, the log
// file, and the two line writers every SDK unit logs through. Call sites test
// the switch of their area before formatting anything.
#include <cstdint>
#include <cstdio>
#include <string>

// Process-wide log switches, in the order of KvNet.ini and of KvNetLogParam.
// Written only while no SDK thread runs (KvNetInit, KvNetInitLog).
extern bool gEnableNetErr;
extern bool gEnableBroadcastStatus;
extern bool gEnableConnStatus;
extern bool gEnableLoginStatus;
extern bool gEnableMsgStatus;
extern bool gEnablePreviewStatus;
extern bool gEnableFrameData;
extern bool gEnableRecordPlayStatus;
extern bool gEnableDualtalkStatus;
extern bool gEnableDownloadRecordStatus;
extern bool gEnableRemoteUpgradeStatus;
extern bool gEnableRemoteParamImportStatus;
extern bool gEnableP2PStatus;
extern bool gEnableHttpStatus;
extern bool gEnableHttpStreamHeartBeatStatus;

// The SDK log file; null when there is none.
extern std::FILE *gKvNetLogFile;

namespace kvnet {

constexpr int log_switch_count = 15;

// Levels and categories of log_status.
enum log_level : int { log_info = 1, log_warn = 2, log_err = 3 };
enum log_category : unsigned {
    log_cat_wrapper = 1,
    log_cat_live = 2,
    log_cat_remote = 3,
    log_cat_local = 4,
    log_cat_download = 5,
    log_cat_talk = 6,
    log_cat_play = 7,
    log_cat_lan = 8,
    log_cat_cert = 9,
    log_cat_devconn = 10,
    log_cat_http_cli = 11,
    log_cat_important = 12,
};

// Line sizes of the two writers (stack buffers, no heap on the logging path).
constexpr std::size_t net_error_line_size = 1024;
constexpr std::size_t status_line_size = 512;
constexpr std::size_t status_line_limit = 510;

// The switches in their fixed order (for KvNetInitLog and tests).
bool *log_switch(int index);
const char *log_switch_name(int index);

// Folder of KvNet.ini: the folder of the running executable.
std::string get_ios_home_path();
// Makes get_ios_home_path() answer this folder instead (tests); empty undoes it.
void set_executable_folder_override(const std::string &folder);
std::string get_ios_boardcast_addr();

// Reads KvNet.ini beside the executable into the switches and opens the log file it names. A missing
// or malformed file leaves everything off. Does nothing while a log file is open.
void read_log_config();
// Closes the log file (idempotent).
void close_log();
// Opens path for appending as the log file unless one is open or path is empty.
void open_log_file_if_none(const char *path);
bool log_file_open();
// Turns every switch off (start-up state); used when the SDK is released.
void reset_log_switches();

// One time-stamped line to the log file; nothing when no file is open.
void log_net_error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// One time-stamped, tagged line to the log file and standard output, when the
// switch of the category is on.
void log_status(int level, unsigned category, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Wall-clock source of the time stamps, in milliseconds since the epoch; tests
// install a fixed one. Null restores the system clock.
using wall_ms_source = std::int64_t (*)();
void set_log_time_source(wall_ms_source source);

} // namespace kvnet
