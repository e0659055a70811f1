#pragma once
// Requests that open a media-port socket of their own for one exchange: the
// device log query, the parameter export and the parameter import.
#include "DevConnection.h"
#include "KvNetApi.h"

#include <cstdint>

namespace kvnet {

constexpr std::uint16_t main_query_log = 328;
constexpr std::uint16_t main_export_backup = 415;
constexpr std::uint16_t main_import_param = 414;
constexpr std::size_t query_log_body_size = 32;
constexpr std::size_t transfer_open_body_size = 8;
constexpr std::size_t import_head_size = 40;
constexpr int own_socket_send_timeout_ms = 5000;
constexpr int own_socket_recv_timeout_ms = 15000;
constexpr int own_socket_connect_timeout_ms = 5000;
constexpr int own_socket_recv_buffer_bytes = 1 << 20;

// 1 answered, 0 failure.
int query_log(DevConnection &conn, const KvNetQueryLogParam &param);
// 1 exported, 2 busy, 0 failure.
int export_backup(DevConnection &conn, const KvNetExportBackupParam &param);
// 1 accepted, 2 busy, 0 failure (also for a length beyond the data area).
int import_param(DevConnection &conn, const KvNetRemoteParamImportBlock &block);

} // namespace kvnet
