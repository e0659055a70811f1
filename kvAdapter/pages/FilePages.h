#pragma once
// Pages that read or write files on the client machine (see local_file.h for
// which paths and files they accept):
//   SendCertificate (823) installs a certificate or key file of at most 5120
//                   bytes on the device, or removes one; it answers no query;
//   SXHTTPS         (827) the HTTPS switch and the upload of a certificate and
//                   its key, together at most 10240 bytes (10: a file cannot
//                   be opened, 11: too large together);
//   CGetSetParam    (161121) export of the device's parameter file into a
//                   folder ("suc", "err" or "no_right") and import of a file
//                   of at most 393216 bytes (1, 0 or 2). Its buffer is kept
//                   per device: an import without a file resends what this
//                   device last exported or imported.
#include "struct_page.h"

#include <map>
#include <memory>

class SendCertificate : public CParamBase {
public:
    int SaveAll(std::string text) override;
    static constexpr uint32_t message = 823;
    static constexpr uint32_t structure_size = 5144;
    static constexpr uint32_t content_size = 5120;
};

class SXHTTPS : public kvparam::head_page {
public:
    SXHTTPS();
    int SaveAll(std::string text) override;
    static constexpr uint32_t message = 827;
    static constexpr uint32_t structure_size = 10296;
    static constexpr uint32_t file_area = 10240;
    static constexpr int file_not_opened = 10;
    static constexpr int files_too_large = 11;
};

class CGetSetParam : public CParamBase {
public:
    CGetSetParam();
    ~CGetSetParam() override;
    std::string QueryAll(std::string data) override;
    int SaveAll(std::string text) override;
    void forget(const CKvDevice *device) override;
    // Replaces the current device's buffer with a whole file block (head
    // included): 0 for a block longer than the buffer, else 1.
    int ExpParam(const void *data, uint32_t length);

    static constexpr uint32_t message = 161121;
    static constexpr uint32_t head_size = 40;
    static constexpr uint32_t data_capacity = 393216;
    static constexpr uint32_t buffer_size = head_size + data_capacity;

private:
    std::vector<uint8_t> &buffer();
    std::map<const CKvDevice *, std::unique_ptr<std::vector<uint8_t>>> buffers_;
};
