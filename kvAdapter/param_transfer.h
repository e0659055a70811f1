#pragma once
// Import of a parameter block into a device and export (backup) of a
// device's parameters in chunks: transient sessions made for one call.
#include "base_instance.h"
#include "KvNetApi.h"
#include "kv_sdk_wrapper.h"

#include <cstdint>

class import_param : public base_instance {
public:
    explicit import_param(void *connection);
    ~import_param() override;
    int stop() override;

    // 0 the device took the block, -1 refused, -14 no data or a length
    // outside 0 .. 393216.
    int run(const void *data, int32_t length);
    // Sends a block as it is (head included); the SDK's answer (1 accepted,
    // 2 busy or no right, 0 failure; 0 for a length above the data area).
    int run_block(const KvNetRemoteParamImportBlock &block);

private:
    void *connection_;
};

class export_param : public base_instance {
public:
    export_param(void *connection, kv_export_chunk_callback callback, void *user);
    ~export_param() override;
    int stop() override;

    // 0 exported, -1 refused.
    int run();
    // The SDK's answer of the last run (1 exported, 2 busy or no right, 0
    // failure).
    int sdk_result() const { return sdk_result_; }

    static void KvNetExportBackupCallbackFun(const void *data, uint32_t length, void *user);

private:
    void *connection_;
    kv_export_chunk_callback callback_;
    void *user_;
    int sdk_result_ = 0;
};
