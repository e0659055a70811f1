#include "param_transfer.h"

#include "CKvDevice.h"
#include "KvNet.h"

#include <cstring>
#include <memory>

namespace {
constexpr int32_t kind_param_transfer = 15;
constexpr int transfer_null_device = -4;
constexpr int bad_data = -14;
constexpr int refused = -1;
constexpr int sdk_accepted = 1;
} // namespace

import_param::import_param(void *connection)
    : base_instance(nullptr, kind_param_transfer, "import_param", nullptr), connection_(connection)
{
}

import_param::~import_param() { stop(); }

int import_param::stop() { return 0; }

int import_param::run(const void *data, int32_t length)
{
    if (!data)
        return bad_data;
    // Refused before any copy: the record's data area is fixed.
    if (length < 0 || uint32_t(length) > KvNetImportDataCapacity)
        return bad_data;
    auto block = std::make_unique<KvNetRemoteParamImportBlock>();
    std::memset(block.get(), 0, sizeof *block);
    block->size = sizeof *block;
    block->length = uint32_t(length);
    std::memcpy(block->data, data, std::size_t(length));
    return run_block(*block) == sdk_accepted ? 0 : refused;
}

int import_param::run_block(const KvNetRemoteParamImportBlock &block)
{
    if (block.length > KvNetImportDataCapacity)
        return 0;
    return KvNetRemoteParamImportNew(connection_, &block);
}

export_param::export_param(void *connection, kv_export_chunk_callback callback, void *user)
    : base_instance(nullptr, kind_param_transfer, "export", nullptr), connection_(connection), callback_(callback),
      user_(user)
{
}

export_param::~export_param() { stop(); }

int export_param::stop() { return 0; }

int export_param::run()
{
    KvNetExportBackupParam r{};
    r.user = this;
    r.callback = &export_param::KvNetExportBackupCallbackFun;
    sdk_result_ = KvNetExportBackupNew(connection_, &r);
    return sdk_result_ == sdk_accepted ? 0 : refused;
}

void export_param::KvNetExportBackupCallbackFun(const void *data, uint32_t length, void *user)
{
    auto *self = static_cast<export_param *>(user);
    if (self && self->callback_)
        self->callback_(data, length, self->user_);
}

int CKvDevice::start_import(const remote_import_param *param)
{
    import_param session(login_handle());
    return session.run(param->data, param->length);
}

int CKvDevice::start_export(const remote_export_param *param)
{
    export_param session(login_handle(), param->callback, param->user);
    return session.run();
}

extern "C" {

int kv_remote_import(remote_import_param *param)
{
    if (!param || !param->device)
        return transfer_null_device;
    return CKvDevice::get_device(param->device)->start_import(param);
}

int kv_remote_export(remote_export_param *param)
{
    if (!param || !param->device)
        return transfer_null_device;
    return CKvDevice::get_device(param->device)->start_export(param);
}

} // extern "C"
