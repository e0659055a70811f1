#pragma once
// Record download session of a device: builds the network SDK's download
// request from the caller's JSON request and a source record (a day search's
// record copy by file, or a record built from the request by time), keeps
// the download while it runs, and hands its progress and end to the caller
// as {"percent": p, "status": text}.
#include "base_instance.h"
#include "kv_sdk_wrapper.h"

#include <json/value.h>

#include <cstdint>
#include <string>

struct record_copy;

// Forms of a source record ("union flag").
enum download_form : int {
    download_form_old = 1,    // 56-byte entry
    download_form_new = 2,    // 76-byte entry
    download_form_extern = 3, // 84-byte entry with a record type text
};

// The record a download starts from: channel, stream type code and one entry
// of its form; the extern form's record type text is kept here (empty for none).
struct download_source {
    uint32_t channel = 0;
    uint32_t streamType = 0;
    int form = 0;
    uint8_t entry[84] = {};
    std::string text;
};

// Reads a record copy in the form the union flag names; false for another
// flag. A copy shorter than the form leaves the rest zero.
bool download_source_from_copy(const record_copy &copy, int unionFlag, download_source &out);
// The by-time source of a request: "channel", "streamtype", "union flag",
// "type", "New Type" and, in the extern form, "record type arr"; false for a
// union flag other than 1 to 3 or a key of the wrong type.
bool download_source_for_time(const Json::Value &request, download_source &out);
// {"percent": p, "status": text} for a status code of the download.
std::string download_status_json(uint32_t code, uint32_t percent);
const char *download_status_text(uint32_t code);

class download_record : public base_instance {
public:
    download_record(CKvDevice *owner, const char *deviceName, void *connection);
    ~download_record() override;

    // The common start step: 0 when the SDK download runs, -3 for a request
    // that is not a JSON object, -1 otherwise.
    int start(const char *json, bool byTime, const download_source &source, int64_t size, kv_status_callback cb,
              kv_download_data_callback dataCb, void *user);
    int stop() override;

    static void KvNetDownloadRecordStatusCallbackExFun(uint32_t code, uint32_t percent, uint32_t third, void *user);
    static void KvNetDownloadRecordHttpStatusCallbackExFun(const char *text, void *user);
    static int KvNetDownloadRecordDataCallbackFun(const char *data, uint32_t length, void *user);

private:
    void *connection_ = nullptr;
    void *download_ = nullptr;
    kv_status_callback statusCb_ = nullptr;
    kv_download_data_callback dataCb_ = nullptr;
    void *user_ = nullptr;
    int32_t channel_ = 0;
};
