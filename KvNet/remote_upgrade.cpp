#include "remote_upgrade.h"

#include "kv_net_log.h"
#include "media_session_common.h"
#include "session_handle.h"
#include "task_pool.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <thread>

namespace kvnet {

namespace {
constexpr std::uint16_t sub_upgrade_data = 761;
constexpr std::uint16_t sub_upgrade_check = 762;
constexpr std::uint16_t sub_upgrade_data_end = 763;
constexpr std::uint16_t sub_upgrade_flash_progress = 764;
constexpr std::uint16_t sub_upgrade_flash_done = 765;
constexpr std::uint16_t main_upgrade_packaged = 5139;
constexpr std::uint16_t main_upgrade_packaged_v2 = 729;
constexpr std::uint16_t main_upgrade_cameras = 5140;
constexpr std::uint16_t main_upgrade_plain = 730;
constexpr int upgrade_timeout_ms = 15000;
constexpr int upgrade_data_timeout_ms = 30000;
constexpr int upgrade_plain_recv_timeout_ms = 35000;
constexpr int progress_interval_ms = 300;
constexpr std::size_t name_field_bytes = 256;
constexpr std::size_t name_max_chars = 255;
constexpr std::size_t package_checksum_offset = 4;
constexpr std::size_t package_count_offset = 12;
constexpr std::size_t part_offset_field = 8;
constexpr std::size_t part_size_field = 12;
constexpr std::size_t part_number_field = 16;
constexpr std::size_t cameras_payload_bytes = 304;
constexpr std::size_t cameras_name_offset = 16;
constexpr std::size_t cameras_bits_offset = 272;
constexpr std::size_t plain_payload_bytes = 328;
constexpr std::size_t plain_name_offset = 40;
constexpr std::size_t plain_size_offset = 296;
constexpr std::size_t camera_report_min = 10;
constexpr std::uint32_t max_part_number = 31;

const char *status_name(std::uint32_t code)
{
    switch (code) {
    case KvNetMsgRemoteUpgradeClosed: return "KvNetMsgRemoteUpgradeClosed";
    case KvNetMsgRemoteUpgradeOK: return "KvNetMsgRemoteUpgradeOK";
    case KvNetMsgRemoteUpgradeReadFileFail: return "KvNetMsgRemoteUpgradeReadFileFail";
    case KvNetMsgRemoteUpgradeInvalidFile: return "KvNetMsgRemoteUpgradeInvalidFile";
    case KvNetMsgRemoteUpgradePercent: return "KvNetMsgRemoteUpgradePercent";
    case KvNetMsgRemoteUpgradeVerError: return "KvNetMsgRemoteUpgradeVerError";
    case KvNetMsgRemoteUpgrading: return "KvNetMsgRemoteUpgrading";
    case KvNetMsgRemoteUpgradeVerSame: return "KvNetMsgRemoteUpgradeVerSame";
    case KvNetMsgRemoteUpgradeLanguageError: return "KvNetMsgRemoteUpgradeLanguageError";
    case KvNetMsgRemoteInUserInterface: return "KvNetMsgRemoteInUserInterface";
    case KvNetMsgRemoteUpgradeIPCPercent: return "KvNetMsgRemoteUpgradeIPCPercent";
    case MsgRemoteUpgradeWriteFlashInProgress: return "MsgRemoteUpgradeWriteFlashInProgress";
    default: return "unknown";
    }
}

const std::uint32_t *crc_table()
{
    static const auto table = [] {
        static std::uint32_t t[256];
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

void put_name(std::uint8_t *field, const std::string &name)
{
    std::memcpy(field, name.data(), std::min(name.size(), name_max_chars));
}
} // namespace

std::uint32_t upgrade_crc32(std::uint32_t crc, const std::uint8_t *data, std::size_t len)
{
    const std::uint32_t *t = crc_table();
    for (std::size_t i = 0; i < len; ++i)
        crc = t[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::uint32_t package_checksum(const std::uint8_t *file, std::size_t len)
{
    std::uint32_t crc = upgrade_crc32(0, file, std::min<std::size_t>(len, 4));
    if (len > 8)
        crc = upgrade_crc32(crc, file + 8, len - 8);
    return crc;
}

std::string upgrade_file_name(const std::string &path)
{
    std::size_t pos = path.rfind('/');
    if (pos == std::string::npos)
        pos = path.rfind('\\');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

bool package_valid(const std::uint8_t *file, std::size_t len)
{
    if (len < 8 || package_checksum(file, len) != get_u32(file + package_checksum_offset))
        return false;
    if (len < package_head_size)
        return false;
    const std::uint64_t parts = get_u32(file + package_count_offset);
    const std::uint64_t table_end = package_head_size + package_part_size * parts;
    if (table_end > len)
        return false;
    for (std::uint64_t i = 0; i < parts; ++i) {
        const std::uint8_t *e = file + package_head_size + package_part_size * i;
        const std::uint64_t off = get_u32(e + part_offset_field);
        const std::uint64_t size = get_u32(e + part_size_field);
        if (off + size > len)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

CKvFile::~CKvFile() { Close(); }

int CKvFile::Create(const char *path, bool read)
{
    Close();
    if (!path)
        return 1;
    file_ = std::fopen(path, read ? "rb" : "wb");
    return file_ ? 0 : 1;
}

int CKvFile::Read(void *buffer, std::size_t length)
{
    if (!file_)
        return 1;
    if (std::fread(buffer, length, 1, file_) == 1 || std::feof(file_))
        return 0;
    return 1;
}

int CKvFile::Seek(long offset, int origin)
{
    if (!file_ || std::fseek(file_, offset, origin) != 0)
        return 1;
    return 0;
}

int CKvFile::GetSize(std::uint64_t &size)
{
    if (!file_)
        return 1;
    const long here = std::ftell(file_);
    if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0)
        return 1;
    const long end = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    size = end >= here ? std::uint64_t(end - here) : 0;
    return 0;
}

int CKvFile::Close()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    return 0;
}

// ---------------------------------------------------------------------------

DevRemoteUpgrade::DevRemoteUpgrade(DevConnection *connection)
    : connection_(connection), tag_(connection ? connection->log_tag() : std::string()),
      socket_(connection, "upgrade")
{
}

DevRemoteUpgrade::~DevRemoteUpgrade()
{
    data_.clear();
    data_.shrink_to_fit();
    file_.Close();
}

bool DevRemoteUpgrade::Start(const KvNetRemoteUpgradeParamEx &p)
{
    if (!p.path)
        return false;
    // Types outside 3 to 7 have no exchange: refused at the start.
    if (p.type < KvNetUpgradePackaged || p.type > KvNetUpgradePlain)
        return false;
    path_ = p.path;
    callback_ = p.callback;
    user_ = p.user;
    type_ = p.type;
    ipc_channels_ = p.ipc_channels;
    std::memcpy(ipc_channels_ex_, p.ipc_channels_ex, sizeof p.ipc_channels_ex);
    ipc_channels_ex_[7] = p.spare;
    pause_ms_ = p.pause_ms;
    stopped_ = false;
    if (task_add([](void *s) { TransFun(s); }, this) != 0)
        return false;
    worker_queued_ = true;
    return true;
}

void DevRemoteUpgrade::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        socket_.KillSocket(__LINE__);
    }
    if (worker_queued_)
        done_.wait(-1);
}

int DevRemoteUpgrade::TransFun(void *session)
{
    auto *self = static_cast<DevRemoteUpgrade *>(session);
    self->run();
    self->file_.Close();
    self->done_.set();
    return 0;
}

std::int64_t DevRemoteUpgrade::now_ms() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void DevRemoteUpgrade::notify(std::uint32_t code, std::uintptr_t value)
{
    if (gEnableRemoteUpgradeStatus)
        log_net_error("%s DownloadRecord=%p %s param=%u\n", tag_.c_str(), static_cast<void *>(this), status_name(code),
                      unsigned(value));
    if (!stopped_ && callback_)
        callback_(code, reinterpret_cast<void *>(value), user_);
}

void DevRemoteUpgrade::log_text(const char *fmt, ...)
{
    if (!gEnableRemoteUpgradeStatus)
        return;
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    log_net_error("%s", line);
}

void DevRemoteUpgrade::run()
{
    if (file_.Create(path_.c_str(), true) != 0) {
        notify(KvNetMsgRemoteUpgradeReadFileFail, 0);
        return;
    }
    std::uint64_t size64 = 0;
    if (file_.GetSize(size64) != 0 || size64 > std::uint64_t(std::numeric_limits<std::int32_t>::max())) {
        notify(KvNetMsgRemoteUpgradeReadFileFail, 0);
        return;
    }
    try {
        data_.resize(std::size_t(size64));
    } catch (...) {
        notify(KvNetMsgRemoteUpgradeReadFileFail, 0);
        return;
    }
    for (std::size_t off = 0; off < data_.size(); off += upgrade_piece_bytes)
        file_.Read(data_.data() + off, std::min(upgrade_piece_bytes, data_.size() - off));
    progress_base_ = data_.size();
    sent_ = 0;
    last_percent_ = 0;
    reported_100_ = false;
    last_report_ms_ = now_ms();
    crc_ = 0;
    switch (type_) {
    case KvNetUpgradePackaged: packaged(main_upgrade_packaged); break;
    case KvNetUpgradePackagedV2: packaged(main_upgrade_packaged_v2); break;
    case KvNetUpgradeIpcQuarn:
    case KvNetUpgradeIpc: whole_file_cameras(); break;
    default: plain(); break;
    }
}

bool DevRemoteUpgrade::open_socket()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_)
        return false;
    const login_info info = connection_->Info();
    if (!socket_.Socket(info.ip.c_str(), static_cast<std::uint16_t>(info.port), tag_.c_str(), true)) {
        notify(KvNetMsgRemoteUpgradeClosed, 0);
        return false;
    }
    if (!connection_->login_event().is_set()) {
        notify(KvNetMsgRemoteUpgradeClosed, 0);
        return false;
    }
    return true;
}

bool DevRemoteUpgrade::send_request(const MsgHeadWrap &head, const std::vector<std::uint8_t> &payload,
                                    int recv_timeout_ms, MsgBuf &reply)
{
    const bool ok = socket_.SetSendTimeout(scaled(upgrade_timeout_ms)) &&
                    socket_.SetRecvTimeout(scaled(recv_timeout_ms)) &&
                    socket_.ConnectTimeout(scaled(upgrade_timeout_ms)) && connection_->login_event().is_set() &&
                    socket_.SendAndRecvMsg(head, payload.data(), reply, true) && reply.head.main == head.main &&
                    reply.head.sub == head.sub && reply.head.seq == head.seq;
    if (!ok) {
        log_text("SendReq fail\n");
        notify(KvNetMsgRemoteUpgradeClosed, 0);
    }
    return ok;
}

// The device's refusals of a packaged or camera request; true when refused.
bool DevRemoteUpgrade::refused(std::uint16_t ack)
{
    switch (ack) {
    case 0: return false;
    case 60: notify(KvNetMsgRemoteUpgrading, 0); break;
    case 61: notify(KvNetMsgRemoteUpgradeVerError, 0); break;
    case 63: notify(KvNetMsgRemoteUpgradeVerSame, 0); break;
    case 64: notify(KvNetMsgRemoteUpgradeLanguageError, 0); break;
    case 67: notify(KvNetMsgRemoteInUserInterface, 0); break;
    default: notify(KvNetMsgRemoteUpgradeClosed, 0); break;
    }
    return true;
}

void DevRemoteUpgrade::report_100()
{
    if (!reported_100_) {
        notify(KvNetMsgRemoteUpgradePercent, 100);
        reported_100_ = true;
        last_percent_ = 100;
        last_report_ms_ = now_ms();
    }
}

bool DevRemoteUpgrade::send_data(const std::uint8_t *bytes, std::size_t count, std::uint16_t main)
{
    for (std::size_t off = 0; off < count; off += upgrade_piece_bytes) {
        const std::size_t n = std::min(upgrade_piece_bytes, count - off);
        bool ok;
        if (type_ == KvNetUpgradePlain) {
            ok = socket_.Send(bytes + off, n);
        } else {
            MsgHeadWrap h;
            h.main = main;
            h.sub = sub_upgrade_data;
            h.size = std::uint32_t(n);
            h.seq = data_seq_++;
            std::uint8_t head[msg_head_size];
            h.write(head);
            ok = socket_.SendRaw(head, sizeof head, bytes + off, n);
            crc_ = upgrade_crc32(crc_, bytes + off, n);
        }
        if (!ok) {
            notify(KvNetMsgRemoteUpgradeClosed, 0);
            return false;
        }
        sent_ += n;
        const int percent = progress_base_ ? int(sent_ * 100 / progress_base_) : 100;
        const std::int64_t now = now_ms();
        if (percent != last_percent_ && now - last_report_ms_ > scaled(progress_interval_ms)) {
            notify(KvNetMsgRemoteUpgradePercent, std::uintptr_t(percent));
            last_percent_ = percent;
            last_report_ms_ = now;
            if (percent == 100)
                reported_100_ = true;
        }
        if (pause_ms_ > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms_));
    }
    return true;
}

void DevRemoteUpgrade::packaged(std::uint16_t main)
{
    if (!package_valid(data_.data(), data_.size())) {
        notify(KvNetMsgRemoteUpgradeInvalidFile, 0);
        return;
    }
    if (!open_socket())
        return;
    const login_info info = connection_->Info();
    const std::uint32_t parts = get_u32(data_.data() + package_count_offset);
    const std::size_t table = package_part_size * parts;
    std::vector<std::uint8_t> payload(table + package_head_size + 4 + name_field_bytes, 0);
    put_u32(payload.data(), info.login_value);
    std::memcpy(payload.data() + 4, data_.data(), package_head_size + table);
    put_name(payload.data() + 4 + package_head_size + table, upgrade_file_name(path_));
    MsgHeadWrap h;
    h.flags = info.head_flags & flags_coding_mask;
    h.main = main;
    h.size = std::uint32_t(payload.size());
    h.seq = 0;
    data_seq_ = 1;
    MsgBuf reply;
    if (!send_request(h, payload, upgrade_timeout_ms, reply) || refused(reply.head.ack))
        return;
    std::uint32_t wanted_parts = 0;
    if (reply.payload.size() >= 8) {
        wanted_parts = get_u32(reply.payload.data());
        progress_base_ = get_u32(reply.payload.data() + 4);
    } else {
        progress_base_ = 0;
    }
    log_text("Rsp want %llu data\n", static_cast<unsigned long long>(progress_base_));
    if (progress_base_ != 0) {
        socket_.SetSendTimeout(scaled(upgrade_data_timeout_ms));
        for (std::uint32_t i = 0; i < parts; ++i) {
            const std::uint8_t *e = data_.data() + package_head_size + package_part_size * i;
            const std::uint32_t number = get_u32(e + part_number_field);
            if (number > max_part_number || !(wanted_parts & (1u << number)))
                continue;
            if (!send_data(data_.data() + get_u32(e + part_offset_field), get_u32(e + part_size_field), main)) {
                notify(KvNetMsgRemoteUpgradeReadFileFail, 0);
                return;
            }
        }
        report_100();
    }
    MsgHeadWrap end;
    end.flags = info.head_flags & flags_coding_mask;
    end.main = main;
    end.sub = sub_upgrade_data_end;
    end.seq = data_seq_++;
    if (!socket_.SendMsg(end, nullptr, true)) {
        notify(KvNetMsgRemoteUpgradeClosed, 0);
        return;
    }
    if (!check_crc(info, main))
        return;
    MsgBuf msg;
    while (socket_.RecvMsg(msg)) {
        if (msg.head.sub == sub_upgrade_flash_progress) {
            notify(KvNetMsgRemoteUpgradePercent, msg.payload.empty() ? 0 : msg.payload[0]);
        } else if (msg.head.sub == sub_upgrade_flash_done) {
            break;
        } else {
            log_text("check end rsp ack = %u\n", unsigned(msg.head.ack));
            notify(KvNetMsgRemoteUpgradeClosed, 0);
            return;
        }
        msg.clear();
    }
    notify(KvNetMsgRemoteUpgradeOK, 0);
}

bool DevRemoteUpgrade::check_crc(const login_info &info, std::uint16_t main)
{
    MsgHeadWrap check;
    check.flags = info.head_flags & flags_coding_mask;
    check.main = main;
    check.sub = sub_upgrade_check;
    check.size = 4;
    check.seq = data_seq_++;
    std::uint8_t crc_bytes[4];
    put_u32(crc_bytes, crc_);
    if (!socket_.SendMsg(check, crc_bytes, true)) {
        notify(KvNetMsgRemoteUpgradeClosed, 0);
        return false;
    }
    socket_.SetRecvTimeout(scaled(upgrade_data_timeout_ms));
    MsgBuf answer;
    if (!socket_.RecvMsg(answer) || answer.head.main != check.main || answer.head.sub != check.sub ||
        answer.head.seq != check.seq) {
        notify(KvNetMsgRemoteUpgradeClosed, 0);
        return false;
    }
    if (answer.head.ack != 0) {
        log_text("check end rsp ack = %u\n", unsigned(answer.head.ack));
        notify(KvNetMsgRemoteUpgradeClosed, 0);
        return false;
    }
    if (answer.payload.empty()) {
        notify(KvNetMsgRemoteUpgradeOK, 0);
        return false;
    }
    if (answer.payload[0] == 0) {
        notify(KvNetMsgRemoteUpgradeClosed, 0);
        return false;
    }
    notify(MsgRemoteUpgradeWriteFlashInProgress, 0);
    return true;
}

bool DevRemoteUpgrade::cameras_left() const
{
    if (ipc_channels_)
        return true;
    for (std::uint32_t w : ipc_channels_ex_)
        if (w)
            return true;
    return false;
}

void DevRemoteUpgrade::handle_camera_reports(const MsgBuf &msg)
{
    const std::size_t total = msg.payload.size();
    if (total < 4)
        return;
    const std::size_t w = get_u32(msg.payload.data());
    // A record too short for its fields would be read past its end.
    if (w < camera_report_min)
        return;
    for (std::size_t off = 0; off + w <= total; off += w) {
        const std::uint8_t *r = msg.payload.data() + off;
        notify(KvNetMsgRemoteUpgradeIPCPercent, reinterpret_cast<std::uintptr_t>(r));
        const std::uint8_t kind = r[8];
        if (kind == 0)
            continue;
        const std::uint32_t c = get_u32(r + 4);
        if (c < 32)
            ipc_channels_ &= ~(1u << c);
        else if (c < 32 * 9)
            ipc_channels_ex_[c / 32 - 1] &= ~(1u << (c % 32));
    }
}

void DevRemoteUpgrade::whole_file_cameras()
{
    if (!open_socket())
        return;
    const login_info info = connection_->Info();
    std::vector<std::uint8_t> payload(cameras_payload_bytes, 0);
    put_u32(payload.data(), info.login_value);
    put_u32(payload.data() + 4, std::uint32_t(data_.size()));
    put_u32(payload.data() + 8, ipc_channels_);
    put_name(payload.data() + cameras_name_offset, upgrade_file_name(path_));
    for (int i = 0; i < 8; ++i)
        put_u32(payload.data() + cameras_bits_offset + 4 * i, ipc_channels_ex_[i]);
    MsgHeadWrap h;
    h.flags = info.head_flags & flags_coding_mask;
    h.main = main_upgrade_cameras;
    h.size = std::uint32_t(payload.size());
    h.seq = 0;
    data_seq_ = 1;
    MsgBuf reply;
    if (!send_request(h, payload, upgrade_timeout_ms, reply) || refused(reply.head.ack))
        return;
    if (!send_data(data_.data(), data_.size(), main_upgrade_cameras)) {
        notify(KvNetMsgRemoteUpgradeReadFileFail, 0);
        return;
    }
    report_100();
    if (!check_crc(info, main_upgrade_cameras))
        return;
    while (cameras_left()) {
        MsgBuf msg;
        if (!socket_.RecvMsg(msg)) {
            log_text("check end rsp ack = %u\n", unsigned(msg.head.ack));
            notify(KvNetMsgRemoteUpgradeClosed, 0);
            return;
        }
        handle_camera_reports(msg);
    }
}

void DevRemoteUpgrade::plain()
{
    if (!open_socket())
        return;
    const login_info info = connection_->Info();
    std::vector<std::uint8_t> payload(plain_payload_bytes, 0);
    put_u32(payload.data(), std::uint32_t(plain_payload_bytes));
    put_u32(payload.data() + 4, info.login_value);
    put_name(payload.data() + plain_name_offset, upgrade_file_name(path_));
    put_u32(payload.data() + plain_size_offset, std::uint32_t(data_.size()));
    MsgHeadWrap h;
    h.flags = info.head_flags & flags_coding_mask;
    h.main = main_upgrade_plain;
    h.size = std::uint32_t(payload.size());
    h.seq = 0;
    MsgBuf reply;
    if (!send_request(h, payload, upgrade_plain_recv_timeout_ms, reply))
        return;
    std::uint16_t ack = reply.head.ack;
    if (ack == 0) {
        if (!send_data(data_.data(), data_.size(), main_upgrade_plain)) {
            notify(KvNetMsgRemoteUpgradeReadFileFail, 0);
            return;
        }
        report_100();
        MsgBuf final_answer;
        if (!socket_.RecvMsg(final_answer)) {
            log_text("RecvRsp fail\n");
            notify(KvNetMsgRemoteUpgradeClosed, 0);
            return;
        }
        ack = final_answer.head.ack;
    }
    switch (ack) {
    case 0: log_text("Upgrade success\n"); notify(KvNetMsgRemoteUpgradeOK, 0); break;
    case 1: log_text("Upgrade fail\n"); notify(KvNetMsgRemoteUpgradeClosed, 0); break;
    case 2: log_text("Upgrade file name error\n"); notify(KvNetMsgRemoteUpgradeInvalidFile, 0); break;
    case 3: log_text("Upgrade version same error\n"); notify(KvNetMsgRemoteUpgradeVerSame, 0); break;
    case 60: log_text("Upgrading\n"); notify(KvNetMsgRemoteUpgrading, 0); break;
    case 67: log_text("Upgrade In User Interface\n"); notify(KvNetMsgRemoteInUserInterface, 0); break;
    default:
        log_text("Upgrade file unknown error, ack:%d\n", int(ack));
        notify(KvNetMsgRemoteUpgradeClosed, 0);
        break;
    }
}

} // namespace kvnet

using kvnet::DevRemoteUpgrade;

extern "C" void *KvNetStartRemoteUpgradeEx(void *connection, const KvNetRemoteUpgradeParamEx *param)
{
    if (!param || !param->path)
        return nullptr;
    return kvnet::start_session<DevRemoteUpgrade>(connection, param);
}

extern "C" void *KvNetStartRemoteUpgrade(void *connection, const KvNetRemoteUpgradeParam *param)
{
    if (!param)
        return nullptr;
    KvNetRemoteUpgradeParamEx ex{};
    ex.path = param->path;
    ex.callback = param->callback;
    ex.user = param->user;
    ex.type = param->type;
    ex.ipc_channels = param->ipc_channels;
    return KvNetStartRemoteUpgradeEx(connection, &ex);
}

extern "C" void KvNetStopRemoteUpgrade(void **upgrade) { kvnet::stop_session<DevRemoteUpgrade>(upgrade); }
